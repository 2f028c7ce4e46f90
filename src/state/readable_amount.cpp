/*
 * Strips a label's decoration, then gathers its digits as one integer. The scale letter and the
 * mark's position set the magnitude afterwards. Any leftover character rejects the whole text.
 */
#include "state/readable_amount.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace readable {

std::optional<double> ReadAmount(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // The dollar sign goes before the minus, so "$-40" reads as -40 while "-$40" is refused.
    if (t.starts_with("$")) t.remove_prefix(1);
    if (t.ends_with("/Coin")) t.remove_suffix(5);
    bool negative = false;
    if (t.starts_with("-")) {
        negative = true;
        t.remove_prefix(1);
    }
    // Digits with at most one mark: the shown digits as a whole number and how many follow the mark.
    int64_t digits = 0;
    int decimals = -1, count = 0;
    size_t i = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // Fifteen digits stay below 2^53, so the later conversion to double is exact; leading
        // zeros count too.
        if (++count > 15) return std::nullopt;
        digits = digits * 10 + (c - '0');
        if (decimals >= 0) ++decimals;
    }
    // Refuses "K" and "12.", yet ".5" passes.
    if (count == 0 || decimals == 0) return std::nullopt;
    int64_t scale = 1;
    if (i < t.size()) {
        switch (t[i]) {
            case 'K':
                scale = 1000;
                break;
            case 'M':
                scale = 1000000;
                break;
            case 'B':
                scale = 1000000000;
                break;
            case 'T':
                scale = 1000000000000;
                break;
            case 'Q':
                scale = 1000000000000000;
                break;
            default:
                return std::nullopt;
        }
        if (++i != t.size()) return std::nullopt;
    }
    // Scaling first keeps "1.23K" whole: 123 * 1000 = 123000, then two divisions by ten give 1230.
    double value = static_cast<double>(digits) * static_cast<double>(scale);
    for (int d = 0; d < std::max(decimals, 0); ++d) value /= 10;
    return negative ? -value : value;
}

}  // namespace readable
