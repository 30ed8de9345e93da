#pragma once
// The page-corner menu of the game is the menu layer; the play mode it shows
// is the one chosen on music select.

class GameServices;

// Sets the menu entries of the record.
void installMenu(GameServices& services);
