// Text measurement for widgets: the font set's layout at the canvas's scale.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/media/font.h"
#include "platform/media/ui.h"

namespace vk {

Vec2 Text::preferredSize(float wrapWidth) const {
    const Canvas* c = rectTransform().canvas();
    float sf = c ? c->scaleFactor() : 1.0f;
    if (!(sf > 0) || !std::isfinite(sf)) sf = 1.0f;
    int px = std::max(1, static_cast<int>(std::lround(fontSize * sf)));
    // The renderer wraps at whole pixels of the rectangle's width.
    float wrapPx = wrapWidth > 0 ? std::max(1.0f, std::floor(wrapWidth * sf)) : 0.0f;
    if (auto fonts = FontSet::shared()) {
        // Lists measure the same labels at every layout: measurements are
        // kept by what they depend on (the text, size, style and wrap).
        static std::unordered_map<std::string, Vec2> kept;
        std::string key = text;
        key.push_back('\0');
        key += std::to_string(px) + "/" + std::to_string(static_cast<int>(fontStyle)) + "/" +
               std::to_string(static_cast<int>(wrapPx));
        auto it = kept.find(key);
        Vec2 pixels;
        if (it != kept.end()) {
            pixels = it->second;
        } else {
            TextLayout lay = fonts->layout(text, px, static_cast<int>(fontStyle), wrapPx);
            pixels = {static_cast<float>(lay.width), static_cast<float>(lay.height)};
            if (kept.size() > 8192) kept.clear();
            kept.emplace(std::move(key), pixels);
        }
        return pixels / sf;
    }
    // No font: an estimate of DejaVu Sans' proportions, unwrapped.
    size_t lines = 1, longest = 0, run = 0;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            longest = std::max(longest, run);
            run = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            run += ch == '\t' ? FontSet::kTabSpaces : 1;
        }
    }
    longest = std::max(longest, run);
    return {0.6f * px * static_cast<float>(longest) / sf, 1.17f * px * static_cast<float>(lines) / sf};
}

float Text::preferredWidth() const { return preferredSize(0).x; }

float Text::preferredHeight() const {
    float w = rectTransform().rect().width;
    return preferredSize(w > 0 ? w : 0).y;
}

}  // namespace vk
