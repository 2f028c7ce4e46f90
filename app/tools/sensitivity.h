// `pumpworks report sensitivity`: which number matters most. Each chosen number of the scene is
// changed by -delta and +delta in turn (each change a variant of one report), and `--ablate
// offers` takes each offer off the screen in turn; the tornado chart then shows, for each, how far
// the level and the income at the end of the runs moved from the base.
#pragma once

#include <string>
#include <vector>

#include "app/tools/economy_report.h"

namespace app {

struct SensitivityOptions {
    double delta = 0.1;               // a share: 10 % is 0.1
    std::vector<std::string> under;   // path prefixes of the numbers varied; empty: the scene's managers
    std::vector<std::string> fields;  // or exactly these paths
    int first = 20;                   // at most this many numbers, in file order
    bool ablateOffers = false;
};

struct SensitivityItem {
    std::string what;           // the field's path, or "no <offer>"
    std::string base;           // the field's value in the file
    std::string lower, higher;  // the variants' names ("" when that side is left out)
    std::string lowerValue, higherValue;
};

struct Sensitivity {
    SensitivityOptions options;
    std::vector<SensitivityItem> items;
    std::vector<std::string> skipped;  // numbers left out, with why
    std::string player;                // the player whose runs the chart reads
};

// "10%" or "0.1"; false with `error` otherwise (a share above 0 and at most 90 %).
bool ParseDelta(const std::string& text, double& out, std::string& error);
// The variants of the pass (after the base), each checked through the scene reader; false with a
// one-line `error` when nothing is left to vary.
bool BuildSensitivity(const std::string& scene, const std::string& sceneText, const std::string& file,
                      const std::vector<SceneOverride>& common, Sensitivity& out,
                      std::vector<Variant>& variants, std::string& error);
std::string TornadoTable(const ReportSummary& summary, const Sensitivity& s);
std::string TornadoPage(const ReportSummary& summary, const Sensitivity& s);

}  // namespace app
