#pragma once
// The menu's notice count is the notice manager's badge, and it changes when
// a notice download ends or a page sets it.

class GameServices;

// Sets the notice entries of the record.
void installInformation(GameServices& services);
