/*
 * Measures how strongly a scene's balance numbers move one player's result. BuildSensitivity picks
 * fields from the scene, makes a lower and a higher variant of each, and records the variants'
 * names in the items. Once those variants and one called "base" have been played, TornadoTable and
 * TornadoPage take the summary of the runs and turn it into text or HTML. Both go through Bars,
 * which finds the runs again by variant name and player, so the names must reach the summary
 * unchanged.
 */
#include "app/tools/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/tools/players.h"

namespace app {
namespace {

// Where a scene keeps its balance: the numbers a pass varies unless told which.
std::vector<std::string> ManagersOf(const std::string& scene) {
    // These are matched as plain prefixes of a field's path. The closing slash keeps "Spawners/"
    // from also taking in an object whose name merely begins with Spawners.
    if (scene == "workshop") return {"GameManagers/", "Spawners/"};
    return {"Systems/", "PressPanel/", "Conveyor/"};
}

// The result serves both as the override's value and as the text shown to the reader, so the two
// agree. Whole numbers get no decimal point; others are cut to six significant digits, so
// 0.12345678 becomes 0.123457.
std::string Number(double v, bool whole) {
    char buf[40];
    std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%.6g", v);
    return buf;
}

// Takes a share, not a percentage: 0.1 gives "10%" and 0.125 gives "12.5%".
std::string Percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", share * 100);
    return buf;
}

// Summaries are labelled "VARIANT/PLAYER", for example "1-/" followed by the player's name. The
// pointer returned points into `s` and is null when there is no usable entry, which callers must
// check.
const PlayerSummary* Find(const ReportSummary& s, const std::string& variant, const std::string& player) {
    const std::string label = variant + "/" + player;
    for (const PlayerSummary& p : s.players)
        if (p.player == label && p.levelAtEnd.count > 0)
            return &p;  // a variant whose runs all failed has none
    return nullptr;
}

// Level changes are in levels, income changes are shares of the base income (0.2 is 20 % more). A
// side that has no result keeps its 0. `item` points into the Sensitivity's items, which must
// outlive the bar.
struct Bar {
    const SensitivityItem* item;
    double levelLow = 0, levelHigh = 0, incomeLow = 0, incomeHigh = 0;  // change from the base
    // The sort key is the largest change on either side in either measure. One level therefore
    // weighs as much as a 100 % change of income: a bar with -0.5 levels and +0.8 income has size
    // 0.8.
    double Size() const {
        return std::max(
            {std::fabs(levelLow), std::fabs(levelHigh), std::fabs(incomeLow), std::fabs(incomeHigh)});
    }
};

// Each item's change of level and income (the median over the seeds) from the base, biggest first.
std::vector<Bar> Bars(const ReportSummary& summary, const Sensitivity& s, double& baseLevel,
                      double& baseIncome) {
    const PlayerSummary* base = Find(summary, "base", s.player);
    baseLevel = base ? base->levelAtEnd.median : 0;
    baseIncome = base ? base->incomeAtEnd.median : 0;
    std::vector<Bar> bars;
    for (const SensitivityItem& item : s.items) {
        Bar b{&item};
        // An empty name means that this side has no variant, either because its value was refused
        // or because the item has one side by design.
        if (const PlayerSummary* p = item.lower.empty() ? nullptr : Find(summary, item.lower, s.player)) {
            b.levelLow = p->levelAtEnd.median - baseLevel;
            // With a base of 100 a variant's 120 gives 0.2. A base income of 0 allows no share, so
            // the change is left at 0 instead of dividing by it.
            b.incomeLow = baseIncome > 0 ? p->incomeAtEnd.median / baseIncome - 1 : 0;
        }
        if (const PlayerSummary* p = item.higher.empty() ? nullptr : Find(summary, item.higher, s.player)) {
            b.levelHigh = p->levelAtEnd.median - baseLevel;
            b.incomeHigh = baseIncome > 0 ? p->incomeAtEnd.median / baseIncome - 1 : 0;
        }
        bars.push_back(b);
    }
    // Stable, so items with equal effect keep the order in which they were built and the output
    // does not shuffle between runs.
    std::stable_sort(bars.begin(), bars.end(),
                     [](const Bar& a, const Bar& b) { return a.Size() > b.Size(); });
    return bars;
}

// Covers element text and double-quoted attributes. Working character by character keeps the "&"
// of an entity just written from being escaped again.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// One tornado: a row per item, the lower side's bar and the higher side's, from a middle line.
std::string Tornado(const std::string& id, const std::string& unit, const std::vector<Bar>& bars,
                    bool income) {
    // Names end left of x = 420 and the bars share the rest less a margin of 20: half = (960 - 420
    // - 20) / 2 = 260, and the middle line stands at 680.
    constexpr double kW = 960, kLabel = 420, kRow = 22, kTop = 24;
    // One scale for all rows and both sides, set by the largest change in this chart's own
    // measure, so bar lengths can be compared within a chart.
    double top = 0;
    for (const Bar& b : bars)
        top = std::max({top, std::fabs(income ? b.incomeLow : b.levelLow),
                        std::fabs(income ? b.incomeHigh : b.levelHigh)});
    // When nothing changed, the widths below would be 0 / 0; a scale of 1 gives bars of no length
    // instead.
    if (!(top > 0)) top = 1;
    const double mid = kLabel + (kW - kLabel - 20) / 2, half = (kW - kLabel - 20) / 2;
    // The extra 34 leaves room under the rows for the two lines of axis text, placed at 16 and 30
    // below the bottom line.
    const double height = kTop + kRow * static_cast<double>(bars.size()) + 34;
    std::ostringstream svg;
    svg << "<svg id=\"" << id << "\" viewBox=\"0 0 " << kW << " " << height << "\" role=\"img\" aria-label=\""
        << Escape(unit) << "\">";
    svg << "<text x=\"" << mid - half << "\" y=\"14\">lower (-)</text><text x=\"" << mid + half
        << "\" y=\"14\" text-anchor=\"end\">higher (+)</text>";
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double y = kTop + kRow * static_cast<double>(i);
        svg << "<text x=\"" << kLabel - 8 << "\" y=\"" << Fixed(y + 15) << "\" text-anchor=\"end\">"
            << Escape(b.item->what) << "</text>";
        for (const auto& [value, colour, side] :
             {std::tuple{income ? b.incomeLow : b.levelLow, "#0072B2", "lower"},
              std::tuple{income ? b.incomeHigh : b.levelHigh, "#D55E00", "higher"}}) {
            const double w = half * std::fabs(value) / top;
            // A rect grows to the right from x, so a negative change has to start left of the
            // middle. With top = 4, a value of -2 gives w = 130 and x = 550, ending at 680.
            const double x = value < 0 ? mid - w : mid;
            char label[64];
            std::snprintf(label, sizeof label, income ? "%+.1f %%" : "%+.2f levels",
                          income ? value * 100 : value);
            // The lower side in the row's upper half, the higher in its lower half: neither hides the other.
            const double h = (kRow - 6) / 2, at = y + 3 + (std::string(side) == "lower" ? 0 : h);
            // The minimum width of 0.5 leaves a sliver to see and hover over where the change is
            // 0.
            svg << "<rect class=\"bar\" x=\"" << Fixed(x) << "\" y=\"" << Fixed(at) << "\" width=\""
                << Fixed(std::max(w, 0.5)) << "\" height=\"" << h << "\" fill=\"" << colour << "\"><title>"
                << Escape(b.item->what) << " " << side << ": " << label << "</title></rect>";
        }
    }
    const double bottom = kTop + kRow * static_cast<double>(bars.size());
    svg << "<g class=\"axis\"><line x1=\"" << mid << "\" x2=\"" << mid << "\" y1=\"" << kTop - 4 << "\" y2=\""
        << bottom << "\"/><line x1=\"" << mid - half << "\" x2=\"" << mid + half << "\" y1=\"" << bottom
        << "\" y2=\"" << bottom << "\"/>";
    char edge[48];
    std::snprintf(edge, sizeof edge, income ? "%.0f %%" : "%.2f", income ? top * 100 : top);
    svg << "<text x=\"" << mid - half << "\" y=\"" << bottom + 16 << "\">-" << edge << "</text><text x=\""
        << mid << "\" y=\"" << bottom + 16 << "\" text-anchor=\"middle\">0</text><text x=\"" << mid + half
        << "\" y=\"" << bottom + 16 << "\" text-anchor=\"end\">+" << edge << "</text><text x=\"" << mid
        << "\" y=\"" << bottom + 30 << "\" text-anchor=\"middle\">" << Escape(unit) << "</text></g></svg>";
    return svg.str();
}

}  // namespace

// Accepts "10%" and "0.1" alike, both giving 0.1; a bare "10" is refused because it reads as 1000
// %. `out` is written before the check, so its value means nothing after a false return.
bool ParseDelta(const std::string& text, double& out, std::string& error) {
    std::string t = text;
    const bool percent = !t.empty() && t.back() == '%';
    if (percent) t.pop_back();
    char* end = nullptr;
    // Allowing digits and dots alone keeps out forms that strtod would take, such as signs,
    // exponents, hex, "inf" and "nan". The -1 marks a refusal.
    const double v = t.empty() || t.find_first_not_of("0123456789.") != std::string::npos
                         ? -1
                         : std::strtod(t.c_str(), &end);
    out = percent ? v / 100 : v;
    // `v < 0` is tested first because `end` is still null when strtod was not called. The test of
    // `end` catches text such as "1.2.3", where strtod stops at the second dot.
    if (v < 0 || end != t.c_str() + t.size() || !(out > 0) || out > 0.9) {
        error =
            "--delta: expected a share above 0 and at most 90 %, such as 10% or 0.1, found \"" + text + "\"";
        return false;
    }
    return true;
}

// `out.options` must be filled in beforehand. Items, skipped notes and variants are appended to
// what the caller passes in, without clearing it.
bool BuildSensitivity(const std::string& scene, const std::string& sceneText, const std::string& file,
                      const std::vector<SceneOverride>& common, Sensitivity& out,
                      std::vector<Variant>& variants, std::string& error) {
    std::vector<TunableField> fields;
    if (!ListFields(sceneText, file, fields, error)) return false;
    const std::vector<std::string> under = out.options.under.empty() ? ManagersOf(scene) : out.options.under;
    // Holds pointers into `fields`, which must not grow or be reordered from here on.
    std::vector<const TunableField*> chosen;
    for (const TunableField& f : fields) {
        if (!f.number || !f.tunable) continue;
        // Named fields must match the full path, and naming any switches the prefix filter off.
        // The order stays that of ListFields, not that of the names given.
        const bool named = std::find(out.options.fields.begin(), out.options.fields.end(), f.path) !=
                           out.options.fields.end();
        const bool inside = out.options.fields.empty() &&
                            std::any_of(under.begin(), under.end(),
                                        [&](const std::string& p) { return f.path.rfind(p, 0) == 0; });
        if (named || inside) chosen.push_back(&f);
    }
    // A name that exists but is not a tunable number is refused here too, so a request is not
    // dropped silently.
    for (const std::string& p : out.options.fields)
        if (std::none_of(chosen.begin(), chosen.end(), [&](const TunableField* f) { return f->path == p; })) {
            error = "--fields: " + p + " is not a number of " + file + " (see --list-fields)";
            return false;
        }
    // Counts the fields that got at least one variant. Zeros and fields refused on both sides do
    // not use up the `first` limit.
    int taken = 0;
    for (const TunableField* f : chosen) {
        if (taken >= out.options.first) break;
        const double value = std::strtod(f->value.c_str(), nullptr);
        if (value == 0) {
            out.skipped.push_back(f->path + " (0: a share of it is 0 too)");
            continue;
        }
        const bool whole = f->type == "int";
        SensitivityItem item{f->path, f->value, {}, {}, {}, {}};
        for (int side : {-1, 1}) {
            double v = value * (1 + side * out.options.delta);
            if (whole) {
                // A small whole number can round back to itself: 3 at 10 % gives 2.7 and 3.3, both
                // 3. It then moves by a full step, to 2 and 4, since otherwise the variant would
                // equal the base.
                v = std::round(v);
                if (v == value) v = value + side;
            }
            const std::string shown = Number(v, whole);
            Variant variant;
            // Both sides share a number, as in "1-" and "1+", because `taken` grows after the
            // pair. If both are refused the number is used again, without a clash since neither
            // variant was kept.
            variant.name = std::to_string(taken + 1) + (side < 0 ? "-" : "+");
            variant.overrides = common;
            // Added after the common overrides, which are applied in order, so this change has the
            // last word on its field.
            variant.overrides.push_back({f->path + "=" + shown, f->path, shown});
            // A trial on a copy: the changed text is thrown away, and what counts is whether the
            // scene reader accepts the value. A refusal on one side still lets the other side run.
            std::string text = sceneText, why;
            if (!ApplyOverrides(text, file, variant.overrides, why)) {
                out.skipped.push_back(f->path + "=" + shown + " (" + why.substr(why.rfind(": ") + 2) + ")");
                continue;
            }
            (side < 0 ? item.lower : item.higher) = variant.name;
            (side < 0 ? item.lowerValue : item.higherValue) = shown;
            variants.push_back(std::move(variant));
        }
        if (!item.lower.empty() || !item.higher.empty()) {
            out.items.push_back(item);
            ++taken;
        }
    }
    // Hiding an offer has no opposite, so its variant takes the lower side and the higher one
    // stays empty. These items come on top of the `first` limit.
    if (out.options.ablateOffers)
        for (const auto& [what, button] : OfferButtons(scene)) {
            Variant variant;
            variant.name = "no-" + what;
            variant.overrides = common;
            variant.overrides.push_back({button + ".active=false", button + ".active", "false"});
            out.items.push_back(
                {"no " + what + " (" + button + " hidden)", "shown", variant.name, {}, "hidden", {}});
            variants.push_back(std::move(variant));
        }
    if (out.items.empty()) {
        error = "sensitivity: no number to vary under " + under.front() + " (give --under or --fields)";
        return false;
    }
    return true;
}

std::string TornadoTable(const ReportSummary& summary, const Sensitivity& s) {
    double baseLevel = 0, baseIncome = 0;
    const std::vector<Bar> bars = Bars(summary, s, baseLevel, baseIncome);
    std::ostringstream out;
    out << "sensitivity of " << s.player << " at " << GameClock(summary.minutes * 60) << " to each number -/+"
        << Percent(s.options.delta) << " (base: level " << baseLevel << ", income " << baseIncome
        << " a minute), biggest first\n";
    char line[512];
    for (const Bar& b : bars) {
        // The name is padded to 64 characters but not cut, so a longer path pushes its own row's
        // columns to the right. Income shares become percentages here.
        std::snprintf(line, sizeof line, "  %-64s level %+6.2f / %+6.2f   income %+6.1f %% / %+6.1f %%\n",
                      b.item->what.c_str(), b.levelLow, b.levelHigh, b.incomeLow * 100, b.incomeHigh * 100);
        out << line;
    }
    for (const std::string& k : s.skipped) out << "  left out: " << k << "\n";
    return out.str();
}

std::string TornadoPage(const ReportSummary& summary, const Sensitivity& s) {
    double baseLevel = 0, baseIncome = 0;
    const std::vector<Bar> bars = Bars(summary, s, baseLevel, baseIncome);
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>pumpworks economy: sensitivity of "
      << Escape(summary.scene)
      << "</title>\n<style>\nbody{font:15px/1.45 system-ui,sans-serif;margin:24px "
         "auto;max-width:1000px;padding:0 "
         "10px;color:#222}\nsvg{width:100%;height:auto;display:block}svg text{font-size:12px;fill:#444}\n"
         ".axis line{stroke:#888}.note{color:#555}table{border-collapse:collapse}td,th{padding:3px 8px;"
         "border-bottom:1px solid #ddd;text-align:right}td:first-child,th:first-child{text-align:left}\n"
         "</style>\n</head>\n<body>\n<h1>Which number matters most: "
      << Escape(summary.scene) << "</h1>\n<p class=\"note\">Each number changed by &minus;"
      << Percent(s.options.delta) << " (blue) and +" << Percent(s.options.delta) << " (orange) in turn; "
      << Escape(s.player) << " on " << summary.seeds << " seeds, " << GameClock(summary.minutes * 60)
      << " of game time. The base reaches level " << baseLevel << " with an income of " << baseIncome
      << " a minute. Biggest effect first.</p>\n";
    // Both charts get the same sorted bars, so a number stands in the same row in each. A row's
    // place comes from its larger effect of the two, so bars within one chart need not shrink
    // steadily.
    h << "<h2>Level at the end</h2>\n"
      << Tornado("tornado-level", "change of the level at the end (median over the seeds)", bars, false);
    h << "<h2>Income at the end</h2>\n"
      << Tornado("tornado-income", "change of the income over the last game minute (median over the seeds)",
                 bars, true);
    h << "<h2>The numbers</h2>\n<table>\n<tr><th>number</th><th>in the "
         "file</th><th>lower</th><th>higher</th></tr>\n";
    // Listed in the order the items were built, not by effect. A side without a variant shows an
    // empty cell.
    for (const SensitivityItem& i : s.items)
        h << "<tr><td>" << Escape(i.what) << "</td><td>" << Escape(i.base) << "</td><td>"
          << Escape(i.lowerValue) << "</td><td>" << Escape(i.higherValue) << "</td></tr>\n";
    h << "</table>\n";
    if (!s.skipped.empty()) {
        h << "<p class=\"note\">Left out:</p><ul>";
        for (const std::string& k : s.skipped) h << "<li>" << Escape(k) << "</li>";
        h << "</ul>\n";
    }
    h << "</body>\n</html>\n";
    return h.str();
}

}  // namespace app
