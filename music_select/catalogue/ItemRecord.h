#pragma once
// What the catalogue's items (songs, instruments) do alike with their
// records: the names of their files, derived from the id, and taking a newer
// record of the same item.

#include <string>

namespace music_select {

// The name a printf pattern with one %d gives for an item's id ("M%d.plist").
std::string itemFileName(const char* pattern, int id);

// Takes every field of record into data when both are of the same item:
// false (and nothing taken) for another id, else whether anything changed.
template <class Record>
bool takeRecord(Record& data, const Record& record) {
    if (record.id != data.id) {
        return false;
    }
    const bool changed = !(record == data);
    data = record;
    return changed;
}

}  // namespace music_select
