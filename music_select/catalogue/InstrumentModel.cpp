#include "music_select/catalogue/InstrumentModel.h"

#include <cstdio>

namespace music_select {

namespace {

std::string nameOf(const char* pattern, int id) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, id);
    return buf;
}

}  // namespace

InstrumentModel* InstrumentModel::create(const S_INSTRUMENT_DATA& record) {
    auto* model = new InstrumentModel();
    return engine::finishCreate(model, model->init(record));
}

InstrumentModel::~InstrumentModel() = default;

bool InstrumentModel::init(const S_INSTRUMENT_DATA& record) {
    data.id = record.id;
    imageFileName_ = nameOf("instrument_%d.png", data.id);
    plistFileName_ = nameOf("I%d.plist", data.id);
    sampleSeFileName_ = nameOf("I%dT.mp3", data.id);
    update(record);
    return true;
}

bool InstrumentModel::update(const S_INSTRUMENT_DATA& record) {
    if (record.id != data.id) {
        return false;
    }
    const bool changed = !(record == data);
    data = record;
    return changed;
}

std::string InstrumentModel::getZipFileName() const {
    return nameOf("music%d_data.zip", data.id);
}

}  // namespace music_select
