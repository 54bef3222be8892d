// The saved records' reader (career progress comes from the preference store
// and the cloud save). Any bytes: the reader answers with a record or an
// error and never crashes; a record it accepts writes back to a stream that
// reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "menus/saved_records.h"

namespace {

bool sameRecord(const std::variant<vk::SavedData, vk::TimeCalculation>& a,
                const std::variant<vk::SavedData, vk::TimeCalculation>& b) {
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<vk::SavedData>(&a)) {
        auto& y = std::get<vk::SavedData>(b);
        return x->chapterClass == y.chapterClass && x->multiple == y.multiple && x->serializedString == y.serializedString;
    }
    auto& x = std::get<vk::TimeCalculation>(a);
    auto& y = std::get<vk::TimeCalculation>(b);
    return x.storedTime == y.storedTime && x.serializedString == y.serializedString;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    auto record = vk::DeSerializeStream(bytes);
    if (!record) {
        if (record.error().offset > size) std::abort();
        return 0;
    }
    std::vector<uint8_t> again =
        std::visit([](const auto& r) { return vk::serializeStream(r); }, *record);
    auto back = vk::DeSerializeStream(again);
    if (!back || !sameRecord(*record, *back)) std::abort();
    return 0;
}
