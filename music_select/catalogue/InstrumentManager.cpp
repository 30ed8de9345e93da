/*
 * Keeps a model for each instrument id and turns the many ends they report into a single one for
 * its own observers. updateList() sets the ids that copyFromAsset() and downloadData() walk
 * through; the models answer through onChangeModel(), which does the counting.
 */
#include "music_select/catalogue/InstrumentManager.h"

namespace music_select {

namespace {

InstrumentManager*& instrumentManager() {
    static InstrumentManager* manager = nullptr;
    return manager;
}

}  // namespace

InstrumentManager* InstrumentManager::getInstance() {
    if (!instrumentManager()) {
        instrumentManager() = new InstrumentManager();
    }
    return instrumentManager();
}

void InstrumentManager::reset() {
    if (instrumentManager()) {
        instrumentManager()->release();
        instrumentManager() = nullptr;
    }
}

InstrumentManager::~InstrumentManager() {
    clear();
}

void InstrumentManager::clear() {
    for (auto& [id, model] : models_) {
        // Someone else may still retain the model, and it must not go on notifying a manager that
        // is gone.
        model->deleteObserver(this);
        model->release();
    }
    models_.clear();
    ids_.clear();
}

void InstrumentManager::updateList(
    const std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& records) {
    // Only the id list starts afresh. A model missing from the new records stays in models_ and
    // can still be found, but copies and downloads pass it by.
    ids_.clear();
    for (const InstrumentModel::S_INSTRUMENT_DATA* record : records) {
        if (!record) {
            continue;
        }
        ids_.push_back(record->id);
        auto it = models_.find(record->id);
        if (it != models_.end()) {
            it->second->update(*record);
            continue;
        }
        InstrumentModel* model = InstrumentModel::create(*record);
        if (!model) {
            continue;
        }
        model->retain();
        model->addObserver(this, &InstrumentManager::onChangeModel);
        models_[record->id] = model;
    }
}

InstrumentModel* InstrumentManager::getInstrument(int id) const {
    auto it = models_.find(id);
    return it == models_.end() ? nullptr : it->second;
}

void InstrumentManager::copyFromAsset() {
    std::vector<InstrumentModel*> copies;
    for (int id : ids_) {
        if (InstrumentModel* model = getInstrument(id)) {
            copies.push_back(model);
        }
    }
    // The full count is set before the first copy starts, so an end reported from within the loop
    // cannot reach zero early.
    pendingCopies_ = static_cast<int>(copies.size());
    if (copies.empty()) {
        observers_.callObserver(this, NOTIFY_COPY_ENDED);
        return;
    }
    for (InstrumentModel* model : copies) {
        model->copyDataFromAssets();
    }
}

void InstrumentManager::downloadData() {
    if (running_) {
        return;
    }
    started_ = ended_ = failedNoNetwork_ = 0;
    running_ = true;
    for (int id : ids_) {
        InstrumentModel* model = getInstrument(id);
        if (model && model->hasNewerVersion() && model->downloadAndInstallData()) {
            ++started_;
        }
    }
    // With nothing to start no model would ever report, so the end is announced here for those who
    // wait.
    if (started_ == 0) {
        running_ = false;
        observers_.callObserver(this, NOTIFY_DOWNLOAD_ENDED);
    }
}

float InstrumentManager::downloadProgress() const {
    if (started_ == 0) {
        return 0.f;
    }
    // With 4 installs started and 2 ended this is 2 / 8 = 0.25; all 4 ended give 0.5.
    return static_cast<float>(ended_) / (2.f * static_cast<float>(started_));
}

int InstrumentManager::onChangeModel(InstrumentModel* model,
                                     InstrumentModel::NOTIFICATION_TYPE type) {
    if (type == InstrumentModel::NOTIFY_COPY_ENDED && pendingCopies_ > 0) {
        if (--pendingCopies_ == 0) {
            observers_.callObserver(this, NOTIFY_COPY_ENDED);
        }
    } else if (type == InstrumentModel::NOTIFY_INSTALL_ENDED && running_) {
        ++ended_;
        if (model->hasNetworkFailure()) {
            ++failedNoNetwork_;
        }
        observers_.callObserver(this, NOTIFY_DOWNLOAD_PROGRESS);
        if (ended_ >= started_) {
            // Cleared before the call, so an observer may start a new download from its callback.
            // One network failure is enough to choose the no-network end.
            running_ = false;
            observers_.callObserver(this, failedNoNetwork_ > 0 ? NOTIFY_DOWNLOAD_ENDED_NO_NETWORK
                                                               : NOTIFY_DOWNLOAD_ENDED);
        }
    }
    return 0;
}

}  // namespace music_select
