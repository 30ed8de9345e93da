#pragma once
// The catalogue's medal tallies as the game reads them. The game stores a
// better result through the results store; before each recount the
// catalogue's songs take the stored bests (only ever raising what they
// hold), so the tallies count the play just stored, in a session that loaded
// the catalogue as in one (quick play) that did not. After a result
// synchronisation the store is read again from the database, so the game's
// previous best is the synchronised one and never writes a lower value.
// Main thread only.

#include "app/services/GameServices.h"

namespace engine {
class Ref;
}

class CatalogueMedals : public GameCatalogue {
public:
    // services: the record whose results store the tallies follow.
    explicit CatalogueMedals(GameServices* services);
    ~CatalogueMedals() override;
    CatalogueMedals(const CatalogueMedals&) = delete;
    CatalogueMedals& operator=(const CatalogueMedals&) = delete;

    int getMedalNum(int medalType) override;
    void calcGameResult() override;

private:
    class SynchroListener;
    void rereadResults();

    GameServices* services_;
    SynchroListener* listener_;
};
