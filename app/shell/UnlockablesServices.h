#pragma once
// The pad set, background, partner and genre colours of a game come from the
// unlockables managers of music select; the shell hands them to the game.

class GameServices;

// Sets the look entries of the record to the managers.
void installUnlockables(GameServices& services);
// Reads the won pad sets and backgrounds and the stored selections; needs the
// database and the search paths (the check files are looked up through them).
void loadUnlockables();
