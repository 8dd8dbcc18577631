#include "cli/SmsParts.h"

#include "cli/Utf16Units.h"

#include <vector>

namespace httpsms::cli {
namespace {

constexpr std::u16string_view kBasic =
    u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";
constexpr std::u16string_view kExtension = u"\f^{}\\[~]|€";

// Septets of the character, 0 when it is not in the alphabet.
std::size_t Septets(char16_t unit) {
    if (kBasic.find(unit) != std::u16string_view::npos) {
        return 1;
    }
    return kExtension.find(unit) != std::u16string_view::npos ? 2 : 0;
}

// Parts of `perPart` units each, filled in order, a character that does not
// fit whole going to the next part.
std::size_t SplitParts(const std::vector<std::size_t>& sizes, std::size_t perPart) {
    std::size_t parts = 1;
    std::size_t used = 0;
    for (const std::size_t size : sizes) {
        // With 152 septets used, a € (2 septets) would make 154, over 153, so it opens the next
        // part and one septet stays unused.
        if (used + size > perPart) {
            ++parts;
            used = 0;
        }
        used += size;
    }
    return parts;
}

SmsParts Count(const std::vector<std::size_t>& sizes, bool gsm7) {
    SmsParts result;
    result.gsm7 = gsm7;
    result.singleLimit = gsm7 ? 160 : 70;
    for (const std::size_t size : sizes) {
        result.units += size;
    }
    // An empty message reports 0 parts, where SplitParts would start from 1.
    if (result.units == 0) {
        return result;
    }
    result.parts = result.units <= result.singleLimit ? 1 : SplitParts(sizes, gsm7 ? 153 : 67);
    return result;
}

} // namespace

SmsParts CountSmsParts(std::u16string_view message) {
    std::vector<std::size_t> septets;
    std::vector<std::size_t> units;
    bool gsm7 = true;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const bool pair = IsLeadSurrogate(message[i]) && i + 1 < message.size() &&
                          IsTrailSurrogate(message[i + 1]);
        units.push_back(pair ? 2 : 1);
        // Once one character is outside the alphabet the septets no longer
        // count, and looking each one up costs more than the rest together.
        if (gsm7) {
            const std::size_t size = pair ? 0 : Septets(message[i]);
            gsm7 = size > 0;
            septets.push_back(size);
        }
        if (pair) {
            ++i;
        }
    }
    return gsm7 ? Count(septets, true) : Count(units, false);
}

} // namespace httpsms::cli
