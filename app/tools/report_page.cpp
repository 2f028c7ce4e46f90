// index.html of `pumpworks report`: one page with its charts drawn as inline SVG, no script and
// nothing fetched, so that it opens anywhere and keeps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/tools/economy_report.h"

namespace app {
namespace {

// Okabe and Ito's palette, told apart also with the common kinds of colour blindness.
constexpr const char* kColours[] = {"#0072B2", "#E69F00", "#009E73", "#D55E00",
                                    "#CC79A7", "#56B4E9", "#000000", "#F0E442"};
// Colours repeat after eight players: index 8 gets the colour of index 0. Legend and charts agree
// on a player because they pass the same index.
const char* ColourOf(size_t player) {
    return kColours[player % (sizeof kColours / sizeof kColours[0])];
}

constexpr double kWidth = 960, kHeight = 280;
// The margins around the plot, which hold the axis labels. On a full-size chart they leave 960 -
// 70 - 34 = 856 units across and 280 - 14 - 34 = 232 down.
constexpr double kLeft = 70, kRight = 34, kTop = 14, kBottom = 34;
constexpr double kSmallWidth = 480, kSmallHeight = 220;
constexpr double kRealRow = 20;  // a row of real-time labels under a time axis

// Quotation marks are replaced too, because names also go into attributes such as aria-label and
// data-player. One pass over the input means the ampersands it adds are not escaped again.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One decimal is a tenth of a drawing unit, which is fine enough for a path and keeps the many
// coordinates short.
std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// An amount as the axis shows it: 950, 1.5K, 12M.
std::string Short(double v) {
    // The suffix is chosen by size without the sign, so that negative amounts shorten in the same
    // way.
    const double a = std::fabs(v);
    const char* suffix = "";
    double x = v;
    if (a >= 1e9) {
        x = v / 1e9;
        suffix = "B";
    } else if (a >= 1e6) {
        x = v / 1e6;
        suffix = "M";
    } else if (a >= 1e3) {
        x = v / 1e3;
        suffix = "K";
    }
    char buf[32];
    // Rounded to two decimals, and %g then drops trailing zeros: 1500 gives "1.5K" and 12345678
    // gives "12.35M".
    std::snprintf(buf, sizeof buf, "%g%s", std::round(x * 100) / 100, suffix);
    return buf;
}

// A round step that cuts 0..top into at most about `count` parts.
double NiceStep(double top, int count) {
    // Written as a negation so that NaN is caught along with zero and negative tops; the logarithm
    // below needs a positive number.
    if (!(top > 0)) return 1;
    const double raw = top / count;
    // The power of ten at or below the raw step. For a top of 870 in 5 parts the raw step is 174
    // and the power 100; 1 x 100 is too small, so 2 x 100 is taken and the step is 200.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) return m * p;
    // Reached if rounding in the logarithm leaves the raw step slightly above ten times the power.
    return 10 * p;
}

// Maps game seconds and values to drawing coordinates. The divisions need `end` and `top` above
// zero, and on a log axis `top` above `bottom`; Chart sees to these before it draws.
struct Frame {
    double end = 1, top = 1;
    double bottom = 1;  // the log axis's lowest value (a power of ten)
    bool log = false;
    double width = kWidth, height = kHeight;  // a small chart of one player is smaller
    double X(double second) const { return kLeft + (width - kLeft - kRight) * second / end; }
    double Y(double v) const {
        // On a log axis a value below the bottom, zero included, is drawn on the bottom line,
        // since it has no place of its own there. From 10 to 1000 the value 100 has the share (2 -
        // 1) / (3 - 1) = 0.5.
        const double share = log ? (std::log10(std::max(v, bottom)) - std::log10(bottom)) /
                                       (std::log10(top) - std::log10(bottom))
                                 : v / top;
        // SVG's y grows downwards, so a larger share is subtracted from the plot's lower edge: a
        // share of 0.5 on a full-size chart lies at 280 - 34 - 116 = 130.
        return height - kBottom - (height - kTop - kBottom) * share;
    }
};

// Minutes between the labels of a time axis that long: at most `labels` labels.
double TimeStep(double minutes, int labels = 10) {
    double step = 0.25;
    // Takes the first step that gives few enough parts: 60 minutes in steps of 5 are 12 parts, too
    // many for 10, while steps of 10 are 6. If even the longest step gives too many, it is used
    // all the same.
    for (double s : {0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0, 1440.0}) {
        step = s;
        if (minutes / s <= labels) break;
    }
    return step;
}

// A tapping player's real time: the real seconds that had passed at each of the chart's game
// seconds, median over the seeds. Taps speed the game up, so its real time runs behind.
struct RealTime {
    size_t player = 0;
    std::vector<double> at;  // by game second, 0 to the end
    double At(double second) const {
        // With no data, real time is taken to equal game time. Otherwise the second is held within
        // the list, so one past the end gets the last value.
        if (at.empty()) return second;
        return at[std::min(at.size() - 1, static_cast<size_t>(std::max(0.0, second)))];
    }
};

// Under the game-time labels, a row of real-time labels per tapping player, in its colour.
void TimeAxis(std::ostringstream& svg, const Frame& f, double bottom, const std::vector<RealTime>& real,
              const std::function<const char*(size_t)>& colour) {
    const double minutes = f.end / 60;
    // A small chart has room for fewer labels.
    const double step = TimeStep(minutes, f.width < kWidth ? 6 : 10);
    svg << "<g class=\"axis\">";
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << f.width - kRight << "\" y1=\"" << bottom << "\" y2=\""
        << bottom << "\"/>";
    // The step is added up again and again; the margin keeps the label at the very end from being
    // lost to rounding.
    for (double m = 0; m <= minutes + 1e-9; m += step) {
        const double x = f.X(m * 60);
        svg << "<line x1=\"" << Fixed(x) << "\" x2=\"" << Fixed(x) << "\" y1=\"" << bottom << "\" y2=\""
            << bottom + 5 << "\"/><text x=\"" << Fixed(x) << "\" y=\"" << bottom + 18
            << "\" text-anchor=\"middle\">" << GameClock(m * 60) << "</text>";
        // The same tick once more for each tapping player, each row 20 units below the one before,
        // so that a real time stands right under its game time.
        for (size_t i = 0; i < real.size(); ++i)
            svg << "<text class=\"real\" x=\"" << Fixed(x) << "\" y=\"" << bottom + 18 + kRealRow * (i + 1)
                << "\" text-anchor=\"middle\" style=\"fill:" << colour(real[i].player) << "\">"
                << GameClock(real[i].At(m * 60)) << "</text>";
    }
    // The caption sits below all the real-time rows, so its height grows with their number.
    const double caption = bottom + (real.empty() ? 31 : 34) + kRealRow * static_cast<double>(real.size());
    // The longer wording is kept for full-size charts or several rows; a small chart with one row
    // gets the short form, which fits its width.
    svg << "<text x=\"" << f.width - kRight << "\" y=\"" << caption << "\" text-anchor=\"end\">"
        << (real.empty() ? "game time"
            : real.size() == 1 && f.width < kWidth
                ? "game time; below: real time"
                : "game time; below: real time of each tapping player, in its colour")
        << "</text></g>";
}

using Value = std::function<double(const SeriesPoint&)>;

// One chart of a value over game time: per player the seeds' range as a band and their median
// as a line. `unit` names the vertical axis. Where the players' medians differ by more than 20
// times (the idle player's savings beside a buyer's spent-down money), the axis is logarithmic.
// Where tapping players play faster than game time, their real time is labelled under it. Where
// two players' medians run so close that one hides the other, a small chart per player follows,
// all on the big chart's axes.
std::string Chart(const std::string& id, const std::string& label, const std::string& unit,
                  const std::vector<std::string>& players, const std::vector<RunData>& runs, double end,
                  const Value& value, bool mayLog = false, const std::vector<size_t>& colours = {}) {
    // A chart of some of the players passes their places on the page, so that each keeps its
    // colour: with `colours` {1, 3} the chart's first player is drawn in colour 1. Without the
    // list, a player's place in the chart is used.
    auto colour = [&](size_t p) { return ColourOf(p < colours.size() ? colours[p] : p); };
    const auto last = static_cast<int64_t>(end);
    // Thins the samples to roughly 500 a line. An hour gives 3600 / 480 = 7 seconds a step and 516
    // samples; runs under 960 seconds keep each second.
    const int64_t step = std::max<int64_t>(1, last / 480);
    std::vector<int64_t> seconds;
    for (int64_t s = 0; s < last; s += step) seconds.push_back(s);
    // The last second is added by hand, because the steps need not land on it; the loop stops
    // short of it, so it is not doubled.
    seconds.push_back(last);

    struct Line {
        std::vector<double> low, median, high;
    };
    std::vector<Line> lines(players.size());
    Frame f;
    f.end = std::max(1.0, end);
    double top = 0;
    // For each sampled second, sorts the values of the player's seeds and keeps the lowest, the
    // middle and the highest. All lines thus have as many points as `seconds`, which the drawing
    // below relies on.
    for (size_t p = 0; p < players.size(); ++p) {
        for (int64_t s : seconds) {
            std::vector<double> v;
            for (const RunData& r : runs) {
                if (r.player != players[p] || r.series.empty()) continue;
                // A seed whose series ends early goes on with its last value and does not drop out
                // of the median.
                const size_t i = std::min(static_cast<size_t>(s), r.series.size() - 1);
                v.push_back(value(r.series[i]));
            }
            // A player with no series is drawn as zero, and the sorted list is never empty when
            // its ends are read.
            if (v.empty()) v.push_back(0);
            std::sort(v.begin(), v.end());
            const size_t n = v.size();
            lines[p].low.push_back(v.front());
            lines[p].high.push_back(v.back());
            // With an even number of seeds the median is the mean of the middle two: 10, 20, 40
            // and 80 give 30.
            lines[p].median.push_back(n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
            // The axis top follows the highest seed, not the median, so that the whole band fits.
            top = std::max(top, v.back());
        }
    }
    // The medians' range over the second half of the run, where the players have drawn apart.
    double lowMedian = 0, highMedian = 0;
    for (const auto& l : lines)
        for (size_t i = l.median.size() / 2; i < l.median.size(); ++i) {
            // Zero here means that no positive median has been met yet. Medians of zero are passed
            // over, since they would make the ratio below infinite.
            if (l.median[i] > 0 && (lowMedian == 0 || l.median[i] < lowMedian)) lowMedian = l.median[i];
            highMedian = std::max(highMedian, l.median[i]);
        }
    // Medians from 2,000 to 50,000 differ by 25 times and switch to a log axis, if the caller
    // allows it. With no positive median the axis stays linear.
    f.log = mayLog && lowMedian > 0 && highMedian / lowMedian > 20;
    const double tick = NiceStep(top, 5);
    // Rounds the top up to a whole tick: 870 with ticks of 200 gives 1000. When all values are
    // zero the tick is 1 and the top becomes 1, which keeps Y from dividing by zero.
    f.top = std::max(tick, std::ceil(top / tick) * tick);
    std::vector<double> ticks;
    if (f.log) {
        // Starts a little under the lowest median, at a power of ten but not below 1: 2,000 / 3 is
        // about 667, so the axis begins at 100. Seeds lower than that are drawn along the bottom
        // line.
        f.bottom = std::pow(10.0, std::floor(std::log10(std::max(1.0, lowMedian / 3))));
        // At least one full power of ten above the bottom, so the two logarithms never coincide.
        f.top = std::pow(10.0, std::ceil(std::log10(std::max(top, f.bottom * 10))));
        // The factor lets the top tick through even if the repeated multiplication has drifted
        // slightly above it.
        for (double v = f.bottom; v <= f.top * 1.0001; v *= 10) ticks.push_back(v);
    } else {
        for (double v = 0; v <= f.top + 1e-9; v += tick) ticks.push_back(v);
    }

    // Real time, for the players whose game ran faster than real time on some seed.
    std::vector<RealTime> real;
    for (size_t p = 0; p < players.size(); ++p) {
        std::vector<std::vector<double>> seeds;
        bool faster = false;
        for (const RunData& r : runs) {
            if (r.player != players[p] || r.series.empty()) continue;
            // A running sum: at[k] is the real time after k points of the series, starting from 0.
            // A game second at scale 2 adds half a real second, so 60 game seconds at that scale
            // take 30 real ones.
            std::vector<double> at{0};
            for (const SeriesPoint& s : r.series) {
                // The margin keeps a scale that is 1 apart from rounding from counting as faster.
                faster = faster || s.scale > 1.001;
                // The lower limit avoids a division by zero when the scale is 0.
                at.push_back(at.back() + 1 / std::max(0.01, s.scale));
            }
            seeds.push_back(std::move(at));
        }
        // A player who never ran faster on any seed gets no row, as its real time would not run
        // behind the game time already on the axis.
        if (!faster) continue;
        RealTime t{p, {}};
        // One value for each second, not for each sample, because RealTime::At uses the second as
        // its index. Seeds that end early hold their last time.
        for (int64_t s = 0; s <= last; ++s) {
            std::vector<double> v;
            for (const auto& at : seeds) v.push_back(at[std::min(at.size() - 1, static_cast<size_t>(s))]);
            t.at.push_back(SpreadOver(v).median);
        }
        real.push_back(std::move(t));
    }

    // The players drawn on a chart of these proportions, with their real time.
    auto draw = [&](const std::string& svgId, const std::vector<size_t>& which, const Frame& frame) {
        std::vector<RealTime> rows;
        for (const RealTime& t : real)
            if (std::find(which.begin(), which.end(), t.player) != which.end()) rows.push_back(t);
        std::ostringstream svg;
        // The view box grows by a row for each player with real time; without that the labels
        // under the axis would be cut off.
        svg << "<svg id=\"" << svgId << "\" viewBox=\"0 0 " << frame.width << " "
            << frame.height + 6 + kRealRow * static_cast<double>(rows.size())
            << "\" role=\"img\" aria-label=\""
            << Escape(which.size() == 1 ? players[which[0]] + ": " + label : label) << "\">";
        svg << "<g class=\"grid\">";
        // The ticks were worked out once for the whole chart, so each frame drawn must share its
        // top, bottom and scale.
        for (double v : ticks) {
            const double y = frame.Y(v);
            svg << "<line x1=\"" << kLeft << "\" x2=\"" << frame.width - kRight << "\" y1=\"" << Fixed(y)
                << "\" y2=\"" << Fixed(y) << "\"/><text x=\"" << kLeft - 6 << "\" y=\"" << Fixed(y + 4)
                << "\" text-anchor=\"end\">" << Short(v) << "</text>";
        }
        svg << "</g>";
        const double middle = (kTop + frame.height - kBottom) / 2;
        // Turned about its own position, which keeps the text centred beside the plot.
        svg << "<text class=\"unit\" x=\"12\" y=\"" << Fixed(middle) << "\" transform=\"rotate(-90 12 "
            << Fixed(middle) << ")\" text-anchor=\"middle\">" << Escape(unit + (f.log ? ", log scale" : ""))
            << "</text>";
        TimeAxis(svg, frame, frame.height - kBottom, rows, colour);
        for (size_t p : which) {
            const Line& l = lines[p];
            // The band is one closed shape: forward in time along the highest values, then back
            // along the lowest.
            std::ostringstream band, median;
            for (size_t i = 0; i < seconds.size(); ++i)
                band << (i ? "L" : "M") << Fixed(frame.X(static_cast<double>(seconds[i]))) << ","
                     << Fixed(frame.Y(l.high[i]));
            // Testing before the decrement lets the unsigned index reach 0 and stop without
            // wrapping round.
            for (size_t i = seconds.size(); i-- > 0;)
                band << "L" << Fixed(frame.X(static_cast<double>(seconds[i]))) << ","
                     << Fixed(frame.Y(l.low[i]));
            band << "Z";
            for (size_t i = 0; i < seconds.size(); ++i)
                median << (i ? "L" : "M") << Fixed(frame.X(static_cast<double>(seconds[i]))) << ","
                       << Fixed(frame.Y(l.median[i]));
            const std::string who = Escape(players[p]);
            // The band goes in before the median, so a player's line is painted on top of its own
            // shading.
            svg << "<path class=\"band\" data-player=\"" << who << "\" fill=\"" << colour(p) << "\" d=\""
                << band.str() << "\"/>";
            svg << "<path class=\"median\" data-player=\"" << who << "\" stroke=\"" << colour(p) << "\" d=\""
                << median.str() << "\"><title>" << who << ": median of the seeds</title></path>";
        }
        // A chart of one player carries its name inside the plot, so that it can be read without
        // the legend.
        if (which.size() == 1)
            svg << "<text class=\"who\" x=\"" << kLeft + 8 << "\" y=\"" << kTop + 14
                << "\" style=\"fill:" << colour(which[0]) << "\">" << Escape(players[which[0]]) << "</text>";
        svg << "</svg>";
        return svg.str();
    };
    std::vector<size_t> everyone(players.size());
    for (size_t p = 0; p < players.size(); ++p) everyone[p] = p;
    std::string out = draw(id, everyone, f);

    // Hidden: two medians within a few pixels of each other over most of the run.
    bool hidden = false;
    // Compares each pair of players once and stops at the first pair that hides one of its lines.
    // The distance is measured in drawing units on the chosen axis, so on a log axis it is the
    // ratio of the values that matters.
    for (size_t p = 0; p < players.size() && !hidden; ++p)
        for (size_t q = p + 1; q < players.size() && !hidden; ++q) {
            size_t close = 0;
            for (size_t i = 0; i < seconds.size(); ++i)
                close += std::fabs(f.Y(lines[p].median[i]) - f.Y(lines[q].median[i])) < 3;
            // At least 80 % of the samples, in whole numbers: of 516 samples 413 must be close,
            // since 4130 reaches 4128 and 4120 does not.
            hidden = close * 10 >= seconds.size() * 8;
        }
    if (hidden && players.size() > 1) {
        // Copied from the big frame, so that the time range, the value range and the scale stay
        // the same and only the size changes.
        Frame small = f;
        small.width = kSmallWidth;
        small.height = kSmallHeight;
        out +=
            "\n<p class=\"note\">Some players' lines lie on top of each other above: one small chart per "
            "player, on the same axes.</p>\n<div class=\"small\">";
        // The number added to the id keeps each SVG's id unique on the page.
        for (size_t p = 0; p < players.size(); ++p) out += draw(id + "-" + std::to_string(p + 1), {p}, small);
        out += "</div>";
    }
    return out;
}

// Every purchase of every seed as a tick on the time axis, a row per player and kind.
std::string PurchaseStrip(const std::vector<std::string>& players, const std::vector<RunData>& runs,
                          double end) {
    struct Row {
        size_t player;
        std::string what;
        std::vector<double> at;
    };
    std::vector<Row> rows;
    for (size_t p = 0; p < players.size(); ++p) {
        // Kinds are listed in the order in which they are first met over the player's seeds; each
        // kind then gathers its purchases from all of them into one row.
        std::vector<std::string> kinds;
        for (const RunData& r : runs)
            if (r.player == players[p])
                for (const PurchasePoint& b : r.purchases)
                    if (std::find(kinds.begin(), kinds.end(), b.what) == kinds.end()) kinds.push_back(b.what);
        for (const std::string& k : kinds) {
            Row row{p, k, {}};
            for (const RunData& r : runs)
                if (r.player == players[p])
                    for (const PurchasePoint& b : r.purchases)
                        if (b.what == k) row.at.push_back(b.second);
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty()) return "<p>No player bought anything.</p>";
    constexpr double kRow = 20;
    size_t longest = 0;
    // The two extra characters are the colon and the space between player and offer.
    for (const Row& r : rows) longest = std::max(longest, players[r.player].size() + r.what.size() + 2);
    // Makes room for the longest label at about 7 units a character, within limits: 40 characters
    // get 292 units, 20 would need 152 and get the minimum of 170, and very long names stop at 420
    // so that the plot keeps its space.
    const double left = std::clamp(7.0 * static_cast<double>(longest) + 12, 170.0, 420.0);
    const double height = kTop + kRow * static_cast<double>(rows.size()) + kBottom;
    Frame f;
    f.end = std::max(1.0, end);
    // Frame's own X starts at the fixed left margin, so the strip needs a mapping from its wider
    // one. The frame serves here just to hold the end.
    auto x = [&](double s) { return left + (kWidth - left - kRight) * s / f.end; };
    std::ostringstream svg;
    svg << "<svg id=\"purchases\" viewBox=\"0 0 " << kWidth << " " << height + 6
        << "\" role=\"img\" aria-label=\"purchases over game time\">";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const double y = kTop + kRow * static_cast<double>(i);
        svg << "<text x=\"" << left - 8 << "\" y=\"" << Fixed(y + 14) << "\" text-anchor=\"end\">"
            << Escape(players[r.player]) << ": " << Escape(r.what) << "</text>";
        // Ticks while they stand apart; where they would touch, the purchases a game minute as shade.
        const double width = kWidth - left - kRight;
        // Allows 3 units a tick. With the narrowest label margin the plot is 756 units wide, so up
        // to 251 purchases are drawn one by one.
        if (static_cast<double>(r.at.size()) * 3 < width) {
            std::ostringstream d;
            // All ticks of a row share one path: for each, a move to its time and a vertical line
            // down to just above the next row.
            for (double s : r.at)
                d << "M" << Fixed(x(s)) << "," << Fixed(y + 3) << "V" << Fixed(y + kRow - 3);
            svg << "<path class=\"marks\" data-player=\"" << Escape(players[r.player]) << "\" stroke=\""
                << ColourOf(r.player) << "\" d=\"" << d.str() << "\"><title>" << Escape(players[r.player])
                << ": " << r.at.size() << " purchases of " << Escape(r.what)
                << " over all seeds</title></path>";
        } else {
            // Rounded up so that a last part of a minute has a bin too: 90 seconds give 2 bins.
            const auto bins = static_cast<size_t>(std::max(1.0, std::ceil(f.end / 60)));
            std::vector<int> count(bins, 0);
            // A purchase at the very end would fall one bin too far: second 120 of a 120 second
            // run gives 2 where the last bin is 1, so it is put into the last.
            for (double s : r.at) ++count[std::min(bins - 1, static_cast<size_t>(s / 60))];
            // At least 1, because rows with few or no purchases take the other branch; the opacity
            // below can divide by it.
            const int most = *std::max_element(count.begin(), count.end());
            const double w = width / static_cast<double>(bins);
            svg << "<g class=\"density\" data-player=\"" << Escape(players[r.player]) << "\" fill=\""
                << ColourOf(r.player) << "\"><title>" << Escape(players[r.player]) << ": " << r.at.size()
                << " purchases of " << Escape(r.what)
                << " over all seeds; darker: more a game minute (at most " << most << ")</title>";
            // The shade runs from 0.1 for the thinnest minutes to 1 for the fullest, so that a
            // minute with one purchase is still visible: 3 purchases where the most is 9 give 0.1
            // + 0.3 = 0.4. The small extra width closes the seams between neighbouring bins.
            for (size_t b = 0; b < bins; ++b)
                if (count[b] > 0)
                    svg << "<rect x=\"" << Fixed(left + w * static_cast<double>(b)) << "\" y=\""
                        << Fixed(y + 3) << "\" width=\"" << Fixed(w + 0.3) << "\" height=\"" << kRow - 6
                        << "\" fill-opacity=\"" << Fixed(0.1 + 0.9 * count[b] / most) << "\"/>";
            svg << "</g>";
        }
    }
    // The time axis of the strip, drawn with the strip's own left edge.
    const double bottom = height - kBottom;
    svg << "<g class=\"axis\"><line x1=\"" << left << "\" x2=\"" << kWidth - kRight << "\" y1=\"" << bottom
        << "\" y2=\"" << bottom << "\"/>";
    const double minutes = f.end / 60;
    const double step = TimeStep(minutes);
    for (double m = 0; m <= minutes + 1e-9; m += step)
        svg << "<text x=\"" << Fixed(x(m * 60)) << "\" y=\"" << bottom + 18 << "\" text-anchor=\"middle\">"
            << GameClock(m * 60) << "</text>";
    svg << "</g></svg>";
    return svg.str();
}

// Formats a spread as HTML, with the range in brackets if the seeds differ. The count is not
// looked at, so an empty spread must be dealt with by the caller, and a spread made by hand needs
// no more than its three values.
std::string SpreadText(const Spread& v, bool clock) {
    auto f = [&](double x) {
        if (clock) return GameClock(x);
        char buf[32];
        std::snprintf(buf, sizeof buf, x == std::floor(x) ? "%.0f" : "%.1f", x);
        return std::string(buf);
    };
    if (v.low == v.high) return f(v.median);
    return f(v.median) + " <span class=\"range\">(" + f(v.low) + "&ndash;" + f(v.high) + ")</span>";
}

// A chart of one metric against the swept value: a line per player through the medians.
std::string SweepChart(const std::string& id, const std::string& unit, const ReportSummary& s,
                       const std::function<double(const PlayerSummary&)>& metric) {
    std::vector<std::string> players;
    std::vector<double> values;
    for (const Variant& v : s.variants)
        values.push_back(std::strtod(v.name.substr(v.name.rfind('=') + 1).c_str(), nullptr));
    for (const PlayerSummary& p : s.players) {
        // Drops the variant in front of the first slash, so that "a.b=2.5/buyer" and plain "buyer"
        // both give "buyer". When there is no slash, npos + 1 wraps to 0 and the whole name is
        // kept.
        const std::string who = p.player.substr(p.player.find('/') + 1);
        if (std::find(players.begin(), players.end(), who) == players.end()) players.push_back(who);
    }
    double top = 0;
    for (const PlayerSummary& p : s.players) top = std::max(top, metric(p));
    const double tick = NiceStep(top, 5);
    const double yTop = std::max(tick, std::ceil(top / tick) * tick);
    const double lo = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    const double hi = values.empty() ? 1 : *std::max_element(values.begin(), values.end());
    auto X = [&](double v) {
        // With a single swept value there is no range to divide by, so its points stand in the
        // middle.
        return kLeft + (kWidth - kLeft - kRight) * (hi > lo ? (v - lo) / (hi - lo) : 0.5);
    };
    auto Y = [&](double v) { return kHeight - kBottom - (kHeight - kTop - kBottom) * v / yTop; };
    std::ostringstream svg;
    svg << "<svg id=\"" << id << "\" viewBox=\"0 0 " << kWidth << " " << kHeight + 6
        << "\" role=\"img\" aria-label=\"" << Escape(unit) << "\"><g class=\"grid\">";
    for (double v = 0; v <= yTop + 1e-9; v += tick)
        svg << "<line x1=\"" << kLeft << "\" x2=\"" << kWidth - kRight << "\" y1=\"" << Fixed(Y(v))
            << "\" y2=\"" << Fixed(Y(v)) << "\"/><text x=\"" << kLeft - 6 << "\" y=\"" << Fixed(Y(v) + 4)
            << "\" text-anchor=\"end\">" << Short(v) << "</text>";
    svg << "</g><g class=\"axis\">";
    for (double v : values)
        svg << "<text x=\"" << Fixed(X(v)) << "\" y=\"" << kHeight - kBottom + 18
            << "\" text-anchor=\"middle\">" << Short(v) << "</text>";
    svg << "<text x=\"" << kWidth - kRight << "\" y=\"" << kHeight - 3 << "\" text-anchor=\"end\">"
        << Escape(s.sweepPath) << "</text></g><text class=\"unit\" x=\"12\" y=\""
        << Fixed((kTop + kHeight - kBottom) / 2) << "\" transform=\"rotate(-90 12 "
        << Fixed((kTop + kHeight - kBottom) / 2) << ")\" text-anchor=\"middle\">" << Escape(unit)
        << "</text>";
    for (size_t p = 0; p < players.size(); ++p) {
        std::ostringstream d;
        size_t n = 0;
        // Points are joined in the order of the variants, not sorted by value, so a line runs
        // steadily to the right when the values were given in rising order.
        for (size_t v = 0; v < s.variants.size(); ++v)
            for (const PlayerSummary& ps : s.players)
                if (ps.player == s.variants[v].name + "/" + players[p] ||
                    (s.variants.size() == 1 && ps.player == players[p]))
                    d << (n++ ? "L" : "M") << Fixed(X(values[v])) << "," << Fixed(Y(metric(ps)));
        svg << "<path class=\"median\" stroke=\"" << ColourOf(p) << "\" d=\"" << d.str() << "\"><title>"
            << Escape(players[p]) << "</title></path>";
    }
    svg << "</svg>";
    return svg.str();
}

std::string SweepCharts(const ReportSummary& s) {
    std::ostringstream h;
    h << "<h2>Sweep of " << Escape(s.sweepPath)
      << "</h2>\n<p class=\"note\">Medians over the seeds at the end of the "
         "runs, one line per player, against the value swept.</p>\n";
    // Gathered in the same way and order as in SweepChart; the colours of this legend match the
    // lines only as long as both do it alike.
    std::vector<std::string> players;
    for (const PlayerSummary& p : s.players) {
        const std::string who = p.player.substr(p.player.find('/') + 1);
        if (std::find(players.begin(), players.end(), who) == players.end()) players.push_back(who);
    }
    h << "<p class=\"legend\">";
    for (size_t p = 0; p < players.size(); ++p)
        h << "<span><i style=\"background:" << ColourOf(p) << "\"></i>" << Escape(players[p]) << "</span>";
    h << "</p>\n";
    h << SweepChart("sweep-level", "level at the end", s,
                    [](const PlayerSummary& p) { return p.levelAtEnd.median; });
    h << SweepChart("sweep-income", "money a game minute at the end", s,
                    [](const PlayerSummary& p) { return p.incomeAtEnd.median; });
    // Dead and harmful shares are kept apart in the summary, so they are added here. It is the sum
    // of two medians, which can differ from the median of each seed's sum.
    h << SweepChart("sweep-dead", "dead or harmful, % of spend", s, [](const PlayerSummary& p) {
        return (p.deadShare.median + p.harmfulShare.median) * 100;
    });
    return h.str();
}

}  // namespace

std::string MilestonesTable(const ReportSummary& s, const std::vector<RunData>& runs) {
    std::vector<std::string> names;  // in the order first met; the levels have their own table
    for (const RunData& r : runs)
        for (const Milestone& m : MilestonesOf(r, s.scene))
            if (m.what.rfind("level ", 0) != 0 &&
                std::find(names.begin(), names.end(), m.what) == names.end())
                names.push_back(m.what);
    // With no milestone to show there is no heading either; the caller can append the result as it
    // is.
    if (names.empty()) return {};
    std::ostringstream h;
    h << "<h2>Milestones</h2>\n<p class=\"note\">Median game time over the seeds that got there (the offer's "
         "level in brackets where it has one). The stand and its workers' tiers as the screen shows them; "
         "<b>nothing affordable</b>: the total game time during which no offer on screen was affordable. "
         "Every seed's are in milestones.csv.</p>\n<table>\n<tr><th>milestone</th>";
    for (const PlayerSummary& p : s.players) h << "<th>" << Escape(p.player) << "</th>";
    h << "</tr>\n";
    for (const std::string& name : names) {
        h << "<tr><td>" << Escape(name) << "</td>";
        for (const PlayerSummary& p : s.players) {
            // Times and levels are gathered side by side over the player's runs. A run that never
            // got there adds nothing, so the median speaks for those that did.
            std::vector<double> at, level;
            for (const RunData& r : runs) {
                if (r.player != p.player) continue;
                for (const Milestone& m : MilestonesOf(r, s.scene))
                    if (m.what == name) {
                        at.push_back(m.second);
                        level.push_back(m.level);
                    }
            }
            h << "<td>";
            if (at.empty()) {
                h << "&ndash;";
            } else {
                h << GameClock(SpreadOver(at).median);
                // A median level of 0 stands for a milestone without a level, and the bracket is
                // left out.
                if (SpreadOver(level).median > 0)
                    h << " <span class=\"range\">(" << SpreadOver(level).median << ")</span>";
                // Says when the median rests on some of the seeds: "3/5 seeds" means that two
                // never reached the milestone.
                if (static_cast<int>(at.size()) < s.seeds)
                    h << " <span class=\"range\">" << at.size() << "/" << s.seeds << " seeds</span>";
            }
            h << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</table>\n";
    return h.str();
}

// Puts the whole page together in one string. The order of the summary's players sets each
// player's index, and with it the colour used in the legend, the charts and the purchase strip.
std::string ReportPage(const ReportSummary& s, const std::vector<RunData>& runs) {
    std::vector<std::string> players;
    for (const PlayerSummary& p : s.players) players.push_back(p.player);
    const double end = s.minutes * 60;
    char minutes[32];
    // %g writes 60 without decimals and still shows 7.5 in full.
    std::snprintf(minutes, sizeof minutes, "%g", s.minutes);
    const std::string title = "pumpworks economy: " + s.scene + ", " + minutes + " game minutes";

    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
      << Escape(title)
      << "</title>\n<style>\n"
         "body{font:15px/1.45 system-ui,sans-serif;margin:24px "
         "auto;max-width:1000px;padding:0 10px;color:#222;background:#fff}\n"
         "h1{font-size:22px}h2{font-size:17px;margin:22px 0 4px}\n"
         "svg{width:100%;height:auto;display:block}svg text{font-size:12px;fill:#444}\n"
         ".grid line{stroke:#e4e4e4}.axis line{stroke:#888}\n"
         ".band{opacity:.22;stroke:none}.median{fill:none;stroke-width:2.2}.marks{stroke-width:1.4;opacity:."
         "55}\n"
         ".legend span{display:inline-block;margin-right:18px}.legend "
         "i{display:inline-block;width:22px;height:4px;"
         "margin:0 6px 3px 0;vertical-align:middle}\n"
         "table{border-collapse:collapse;margin-top:6px}td,th{padding:3px 10px;border-bottom:1px solid #ddd;"
         "text-align:right}th:first-child,td:first-child{text-align:left}.range{color:#777;font-size:13px}\n"
         "p.note{color:#555;margin:2px 0 8px;overflow-wrap:anywhere}h3{font-size:15px;margin:12px 0 "
         "2px}tr.total "
         "td{font-weight:600}\n"
         ".unit{font-size:12px;fill:#666}code{font-size:12px;word-break:break-all}\n"
         ".wide{overflow-x:auto}\n"
         ".small{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(440px,100%),1fr));gap:4px "
         "14px}"
         ".who{font-weight:600}svg text.real{font-size:11px}\n"
         "@media (max-width:600px){body{margin:10px;font-size:14px}td,th{padding:2px 4px;font-size:12px}"
         "svg text{font-size:24px}.unit{font-size:22px}svg text.real{font-size:19px}"
         ".small svg text{font-size:17px}.small .unit{font-size:13px}.small svg text.real{font-size:16px}}\n"
         "</style>\n</head>\n<body>\n";
    h << "<h1>" << Escape(title) << "</h1>\n";
    h << "<p class=\"note\">Each player played " << s.seeds
      << " seeds. Lines: the median over the seeds; shaded: from the lowest to the highest seed.</p>\n";
    h << "<p class=\"legend\">";
    for (size_t p = 0; p < players.size(); ++p)
        h << "<span><i style=\"background:" << ColourOf(p) << "\"></i>" << Escape(players[p]) << "</span>";
    h << "</p>\n";
    // Money and income may switch to a log axis, as players can lie far apart in them; the level
    // and the dead share below stay linear.
    h << "<h2>Money on screen</h2>\n"
      << Chart(
             "money", "money over game time", "money on screen", players, runs, end,
             [](const SeriesPoint& p) { return static_cast<double>(p.money); }, true)
      << "\n";
    h << "<h2>Income over the last game minute</h2>\n"
      << Chart(
             "income", "income over the last minute over game time", "money a game minute", players, runs,
             end, [](const SeriesPoint& p) { return static_cast<double>(p.income); }, true)
      << "\n";
    // The workshop's way to the next level is its progress bar; the press line's is a share of a
    // price, which would only make its steps jagged.
    const bool partLevels = s.scene == "workshop";
    h << "<h2>Level</h2>\n"
      << Chart("level", "level over game time", "level", players, runs, end,
               [partLevels](const SeriesPoint& p) { return p.level + (partLevels ? p.progress : 0.0); })
      << "\n<p class=\"note\">"
      << (partLevels ? "The level, with the way to the next one as its fraction."
                     : "The line's level: the plates bought, plus 1 (16 plates: level 16 is the whole line).")
      << "</p>\n";
    h << "<h2>Purchases</h2>\n" << PurchaseStrip(players, runs, end) << "\n";
    // The whole section on effects is left out unless at least one player had purchases measured.
    const bool measured =
        std::any_of(s.players.begin(), s.players.end(), [](const PlayerSummary& p) { return p.measured; });
    if (measured) {
        std::vector<std::string> buyers;
        std::vector<size_t> colours;
        std::vector<RunData> buying;
        // Keeps the players that were measured and notes their index on the page, which gives them
        // the same colours here as in the other charts.
        for (size_t i = 0; i < s.players.size(); ++i)
            if (s.players[i].measured) {
                buyers.push_back(s.players[i].player);
                colours.push_back(i);
            }
        // The runs are narrowed to the same players, so that nobody appears in this chart with a
        // flat zero line that was never measured.
        for (const RunData& r : runs)
            if (std::find(buyers.begin(), buyers.end(), r.player) != buyers.end()) buying.push_back(r);
        h << "<h2>What the purchases did</h2>\n<p class=\"note\">Each purchase measured ("
          << Escape(s.effects)
          << ") is played twice from the frame it was made, once with it and once without, for a game "
             "minute: the "
             "difference in money earned is what it did. <b>Dead</b>: no difference; <b>harmful</b>: less "
             "with it. The chart: of the money spent so far on the purchases measured, the share that was "
             "dead or harmful.</p>\n"
          << Chart(
                 "dead", "dead or harmful share of the measured spend over game time",
                 "dead or harmful, % of spend", buyers, buying, end,
                 [](const SeriesPoint& p) { return p.deadShare * 100; }, false, colours)
          << "\n<table>\n<tr><th>player</th><th>offer</th><th>measured</th><th>spent on "
             "them</th><th>dead</th>"
             "<th>harmful</th></tr>\n";
        // A share of nothing reads "0 %", which avoids a division by zero for an offer that cost
        // nothing.
        auto share = [](int64_t part, int64_t whole) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f %%",
                          whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
            return std::string(buf);
        };
        for (const PlayerSummary& p : s.players) {
            if (!p.measured) continue;
            int64_t spent = 0, dead = 0, harmful = 0;
            int count = 0;
            for (const PlayerSummary::OfferShare& o : p.offers) {
                // Offers that were never measured get no row, since a share of 0 would look like a
                // result.
                if (o.measured == 0) continue;
                h << "<tr><td>" << Escape(p.player) << "</td><td>" << Escape(o.what) << "</td><td>"
                  << o.measured << "</td><td>" << o.spent << "</td><td>" << share(o.dead, o.spent)
                  << "</td><td>" << share(o.harmful, o.spent) << "</td></tr>\n";
                spent += o.spent;
                dead += o.dead;
                harmful += o.harmful;
                count += o.measured;
            }
            // The shares of the total come from the summed money, not from the mean of the rows
            // above. An offer with 100 of 200 dead and another with 0 of 800 give 10 %, not 25 %.
            h << "<tr class=\"total\"><td>" << Escape(p.player) << "</td><td>all</td><td>" << count
              << "</td><td>" << spent << "</td><td>" << share(dead, spent) << "</td><td>"
              << share(harmful, spent) << "</td></tr>\n";
        }
        h << "</table>\n";
    }
    if (!s.sweepPath.empty()) h << SweepCharts(s);

    h << "<h2>Summary</h2>\n<p class=\"note\">Median over the seeds, lowest&ndash;highest in brackets.</p>\n"
         "<table>\n<tr><th>player</th><th>level at end</th><th>money at end</th><th>purchases</th>"
         "<th>longest wait</th><th>bought</th></tr>\n";
    for (const PlayerSummary& p : s.players) {
        std::string kinds;
        // The median is passed as low and high too, so SpreadText writes the bare number and the
        // list of offers stays short.
        for (const auto& [kind, v] : p.purchases)
            kinds += (kinds.empty() ? "" : ", ") + Escape(kind) + " " +
                     SpreadText({v.median, v.median, v.median, 0}, false);
        h << "<tr><td>" << Escape(p.player) << "</td><td>" << SpreadText(p.levelAtEnd, false) << "</td><td>"
          << SpreadText(p.moneyAtEnd, false) << "</td><td>" << SpreadText(p.totalPurchases, false)
          << "</td><td>" << (p.buys ? SpreadText(p.longestWait, true) : "&ndash;") << "</td><td>"
          << (kinds.empty() ? "&ndash;" : kinds) << "</td></tr>\n";
    }
    h << "</table>\n";
    // Starting values for a search: `top` stays 0 when nobody reached a listed level, and then no
    // table is drawn; otherwise `first` has been replaced by the lowest level met.
    int32_t top = 0, first = INT32_MAX;
    for (const PlayerSummary& p : s.players)
        for (const LevelTime& l : p.levels) {
            top = std::max(top, l.level);
            first = std::min(first, l.level);
        }
    if (top > 0) {
        h << "<h2>Time to each level</h2>\n<table>\n<tr><th>level</th>";
        for (const std::string& p : players) h << "<th>" << Escape(p) << "</th>";
        h << "</tr>\n";
        for (int32_t l = first; l <= top; ++l) {
            h << "<tr><td>" << l << "</td>";
            for (const PlayerSummary& p : s.players) {
                // Looked up by level and not by position, because a player's list may lack some of
                // the levels others reached. Those cells show a dash.
                auto it = std::find_if(p.levels.begin(), p.levels.end(),
                                       [&](const LevelTime& t) { return t.level == l; });
                h << "<td>";
                if (it == p.levels.end()) {
                    h << "&ndash;";
                } else {
                    h << SpreadText(it->second, true);
                    // Marks a time that not all seeds contributed to, as the milestones table
                    // does; such a median leaves out the runs that never got that far.
                    if (it->second.count < s.seeds)
                        h << " <span class=\"range\">" << it->second.count << "/" << s.seeds
                          << " seeds</span>";
                }
                h << "</td>";
            }
            h << "</tr>\n";
        }
        h << "</table>\n";
    }
    h << MilestonesTable(s, runs);
    h << "<h2>Balance warnings</h2>\n";
    if (s.warnings.empty()) {
        h << "<p>None.</p>\n";
    } else {
        // By kind, each with what it means.
        std::vector<std::string> kinds;
        // Kinds appear in the order of their first warning, which keeps the report's own order.
        for (const Warning& w : s.warnings)
            if (std::find(kinds.begin(), kinds.end(), w.kind) == kinds.end()) kinds.push_back(w.kind);
        for (const std::string& kind : kinds) {
            std::vector<Warning> these;
            for (const Warning& w : s.warnings)
                if (w.kind == kind) these.push_back(w);
            // The number counts the single warnings, taken before they are grouped, so the list
            // below it can be shorter.
            h << "<h3>" << Escape(kind) << " (" << these.size() << ")</h3>\n<p class=\"note\">"
              << Escape(WarningMeaning(kind)) << "</p>\n<ul>\n";
            for (const std::string& w : GroupedWarnings(these)) h << "<li>" << Escape(w) << "</li>\n";
            h << "</ul>\n";
        }
    }
    h << "<h2>What made this report</h2>\n<p class=\"note\">";
    for (const std::string& line : s.identicalSeeds) h << Escape(line) << ".<br>";
    for (const Variant& v : s.variants) {
        std::string sets;
        // A variant without overrides is described as the unchanged scene, so that it does not end
        // in an empty list.
        for (const SceneOverride& o : v.overrides) sets += (sets.empty() ? "" : ", ") + o.text;
        h << "Variant <b>" << Escape(v.name)
          << "</b>: " << Escape(sets.empty() ? "the scene as its file has it" : sets) << ".<br>";
    }
    // The revision, and further down the command line, are written just when known, so no empty
    // brackets or code line are left behind.
    h << "pumpworks " << Escape(s.provenance.version)
      << (s.provenance.revision.empty() ? "" : " (" + Escape(s.provenance.revision) + ")");
    for (const auto& [file, hash] : s.provenance.sceneHashes)
        h << "; " << Escape(file) << " " << Escape(hash);
    if (!s.provenance.commandLine.empty()) h << "<br><code>" << Escape(s.provenance.commandLine) << "</code>";
    h << "</p>\n";
    h << "</body>\n</html>\n";
    // Tables scroll sideways on a narrow screen instead of pushing the page wider.
    std::string page = h.str();
    // Finds the tables in the finished text, so they must be opened exactly as "<table>", without
    // attributes. The inserted tag is 18 characters long and moves the table to at + 18; going on
    // from at + 24 lies past its start, as otherwise the same table would be found for ever. Names
    // cannot match by accident, because Escape replaces their angle brackets.
    for (size_t at = 0; (at = page.find("<table>", at)) != std::string::npos; at += 24)
        page.insert(at, "<div class=\"wide\">");
    // The closing tag has 8 characters and the insertion 6, so the search goes on 14 further, just
    // behind both. Each wrapper opened above is closed here, as long as each table has its end
    // tag.
    for (size_t at = 0; (at = page.find("</table>", at)) != std::string::npos; at += 14)
        page.insert(at + 8, "</div>");
    return page;
}

}  // namespace app
