#pragma once
// The start-up chain's notice and app-link steps: each starts its manager's
// list download and tells the chain once the manager reports back, whatever
// the outcome.

class GameServices;

void installStartupLists(GameServices& services);
