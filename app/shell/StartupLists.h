#pragma once
// Until the notice and app-link managers exist, the start-up chain's two
// list downloads are made here: each list is fetched from the web API so the
// server sees the launch as it will, and the reply is dropped.

class GameServices;

void installStartupLists(GameServices& services);
