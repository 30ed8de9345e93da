#pragma once
// One instrument of the catalogue: its record and the names of its files.

#include <string>

#include "engine/base/ref.h"

namespace music_select {

class InstrumentModel : public engine::Ref {
public:
    struct S_INSTRUMENT_DATA {
        int id = -1;
        int version = -1;
        int inner_version = -1;  // installed; -1: none
        std::string data_url;

        bool operator==(const S_INSTRUMENT_DATA&) const = default;
    };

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

    S_INSTRUMENT_DATA data;

private:
    InstrumentModel() = default;
    bool init(const S_INSTRUMENT_DATA& record);

    std::string imageFileName_;
    std::string plistFileName_;
    std::string sampleSeFileName_;
};

}  // namespace music_select
