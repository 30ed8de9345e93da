#pragma once
// Owns the instruments of the catalogue, in song-list order, and runs their
// packaged copies and their bulk download for the start-up chain, which
// waits for NOTIFY_COPY_ENDED and for one of the two download ends.

#include <map>
#include <vector>

#include "engine/base/ref.h"
#include "music_select/catalogue/InstrumentModel.h"
#include "util/ObserverManager.h"

namespace music_select {

class InstrumentManager : public engine::Ref {
public:
    enum NOTIFICATION_TYPE {
        NOTIFY_COPY_ENDED = 0,
        // Sent after every instrument's install end while a bulk download
        // runs, and with the end; downloadProgress() tells how far it is.
        NOTIFY_DOWNLOAD_PROGRESS = 1,
        NOTIFY_DOWNLOAD_ENDED = 2,
        NOTIFY_DOWNLOAD_ENDED_NO_NETWORK = 3,
    };
    using SEL_NOTIFY = int (engine::Ref::*)(InstrumentManager*, NOTIFICATION_TYPE);

    static InstrumentManager* getInstance();
    // Tests: forgets every model and observer.
    static void reset();

    // The ids become the records' ids in order; known models take the new
    // values, new ones are created.
    void updateList(const std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& records);
    InstrumentModel* getInstrument(int id) const;
    const std::vector<int>& getIDList() const { return ids_; }

    void copyFromAsset();
    // Starts every instrument with a newer version. A call while one runs
    // changes nothing: its end is still announced once.
    void downloadData();
    bool isDownloading() const { return running_; }
    // Ended installs over twice the started ones (the second half belongs to
    // the caller's own steps); 0 when none started.
    float downloadProgress() const;

    int onChangeModel(InstrumentModel* model, InstrumentModel::NOTIFICATION_TYPE type);

    void addObserver(engine::Ref* target, SEL_NOTIFY callback) {
        observers_.addObserver(target, callback);
    }
    template <typename T>
    void addObserver(T* target, int (T::*callback)(InstrumentManager*, NOTIFICATION_TYPE)) {
        addObserver(static_cast<engine::Ref*>(target), static_cast<SEL_NOTIFY>(callback));
    }
    bool deleteObserver(engine::Ref* target) { return observers_.deleteObserver(target); }

private:
    InstrumentManager() = default;
    ~InstrumentManager() override;
    void clear();

    std::map<int, InstrumentModel*> models_;  // retained
    std::vector<int> ids_;
    int pendingCopies_ = 0;
    int started_ = 0;
    int ended_ = 0;
    int failedNoNetwork_ = 0;
    bool running_ = false;
    util::ObserverManager<InstrumentManager, SEL_NOTIFY, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
