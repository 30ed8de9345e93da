/*
 * Ties an instrument's record to the work on its files and tells observers how that work goes.
 * Comparing the installed version with the record's decides whether a download is due; the jobs
 * report to private callbacks, and progress and end go out as notifications. InstrumentManager
 * relies on those ends to count its bulk runs.
 */
#pragma once
// One instrument of the catalogue: its record, the names of its files, and
// the download and install of its archive (staged like every install, so a
// failed one leaves the installed version as it was). Main thread only.

#include <string>

#include "engine/base/ref.h"
#include "thread_worker/ThreadJob.h"
#include "util/ObserverManager.h"

namespace music_select {

class InstrumentModel : public engine::Ref {
public:
    struct S_INSTRUMENT_DATA {
        int id = -1;
        int version = -1;
        int inner_version = -1;  // installed; -1: none
        std::string data_url;

        // Compares all four fields, so a new data_url alone makes two records differ.
        bool operator==(const S_INSTRUMENT_DATA&) const = default;
    };

    // InstrumentManager counts NOTIFY_INSTALL_ENDED and NOTIFY_COPY_ENDED, so each started install
    // or copy has to send its end exactly once.
    enum NOTIFICATION_TYPE {
        NOTIFY_IMAGE_LOADING_STARTED = 0,
        NOTIFY_IMAGE_LOADING_ENDED = 1,
        NOTIFY_INSTALL_STARTED = 2,
        NOTIFY_INSTALL_PROGRESS = 3,
        NOTIFY_INSTALL_ENDED = 4,
        NOTIFY_COPY_STARTED = 5,
        NOTIFY_COPY_PROGRESS = 6,
        NOTIFY_COPY_ENDED = 7,
    };
    using SEL_NOTIFY = int (engine::Ref::*)(InstrumentModel*, NOTIFICATION_TYPE);

    static constexpr const char* TAG_DATA = "InstrumentModelJobMusicData";
    static constexpr int DATA_TIMEOUT = 120;  // seconds

    static InstrumentModel* create(const S_INSTRUMENT_DATA& record);
    ~InstrumentModel() override;

    // Takes version, archive location and installed version of a record of
    // the same instrument; false for another id, else whether anything changed.
    bool update(const S_INSTRUMENT_DATA& record);

    int getID() const { return data.id; }
    const std::string& getImageFileName() const { return imageFileName_; }
    const std::string& getPlistFileName() const { return plistFileName_; }
    const std::string& getSampleSeFileName() const { return sampleSeFileName_; }
    std::string getZipFileName() const;

    // On true InstrumentManager counts the model as started and waits for its install end.
    bool downloadAndInstallData();
    bool isDownloadingOrInstalling() const { return running_; }
    // Any difference counts, not just a higher number: installed 3 against a record with 2 is true
    // as well.
    bool hasNewerVersion() const { return data.inner_version != data.version; }
    // Also true when both versions are -1 and nothing is installed; isInstalledAnyVersion() tells
    // these cases apart.
    bool isInstalledLatestVersion() const { return data.inner_version == data.version; }
    bool isInstalledAnyVersion() const { return data.inner_version >= 0; }
    // InstrumentManager reads this while it handles NOTIFY_INSTALL_ENDED, so it has to be settled
    // before that is sent.
    bool hasNetworkFailure() const { return networkFailure_; }
    float getProgress() const { return progress_; }
    void installCancel();
    void copyDataFromAssets();
    float getCopyProgress() const { return copyProgress_; }

    // The picture: the frame "instrument_%d.png" of the sheet "I%d.plist".
    bool loadTexture();
    void releaseTexture();
    bool isLoadedTexture() const;
    bool hasTexture() const;

    void addObserver(engine::Ref* target, SEL_NOTIFY callback) {
        observers_.addObserver(target, callback);
    }
    template <typename T>
    void addObserver(T* target, int (T::*callback)(InstrumentModel*, NOTIFICATION_TYPE)) {
        // The cast needs T to derive from engine::Ref, and the callback must belong to the class
        // of the target passed with it.
        addObserver(static_cast<engine::Ref*>(target), static_cast<SEL_NOTIFY>(callback));
    }
    bool deleteObserver(engine::Ref* target) { return observers_.deleteObserver(target); }
    void callObserver(NOTIFICATION_TYPE type) { observers_.callObserver(this, type); }
    void resetObserver() { observers_.resetObserver(); }

    // Public, but the id must not change after init(): the three stored names would keep the old
    // one, while getZipFileName() reads the id on each call.
    S_INSTRUMENT_DATA data;

private:
    InstrumentModel() = default;
    bool init(const S_INSTRUMENT_DATA& record);

    int onDownloaded(thread_worker::ThreadJob* job);
    int onExtracted(thread_worker::ThreadJob* job);
    int onPartProgress(thread_worker::ThreadJob* job, float progress);
    int onCopyProgress(thread_worker::ThreadJob* job, float progress);
    int onCopyEnded(thread_worker::ThreadJob* job);
    void endInstall();
    std::string downloadPath() const;

    std::string imageFileName_;
    std::string plistFileName_;
    std::string sampleSeFileName_;

    util::ObserverManager<InstrumentModel, SEL_NOTIFY, NOTIFICATION_TYPE> observers_;
    bool running_ = false;
    int target_ = -1;
    bool networkFailure_ = false;
    bool cancel_ = false;
    float downloadProgress_ = 0.f;
    float extractProgress_ = 0.f;
    float progress_ = 0.f;
    float copyProgress_ = 0.f;
    // The model holds a counted reference, so a job object stays valid for as long as it is kept
    // here.
    engine::RefPtr<thread_worker::ThreadJob> downloadJob_;
    engine::RefPtr<thread_worker::ThreadJob> extractJob_;
    std::string staging_;
    int textureRefs_ = 0;
};

}  // namespace music_select
