#pragma once
// Helpers shared by the player's train's source files.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class AccBrakeControls;
class Component;
class GameObject;
class Text;

namespace player_detail {

int preference(const Component& c, std::string_view key, int fallback);
// The value text of a head-up slot, or nullptr when there is none.
Text* alertText(int slot);
void setText(int slot, const std::string& text);
AccBrakeControls* levers();
bool insetOpen();
void setActive(GameObject* o, bool on);
// Rounded to the nearest integer, a half to the even neighbour.
std::string decimal(float v);
// At most 7 significant digits, no trailing zeros: 60, 37.5.
std::string general(float v);

// An index into a list that must hold it: a junction cut may have shortened
// the journey under a running stop. Refused with an error, never read past.
template <class T>
size_t checkedIndex(const std::vector<T>& list, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= list.size())
        throw std::out_of_range("index " + std::to_string(index) + " outside a list of " +
                                std::to_string(list.size()));
    return static_cast<size_t>(index);
}

}  // namespace player_detail
}  // namespace vk
