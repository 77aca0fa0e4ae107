/*
 * Builds and fills AIDA histograms as the inputs describe them. The "cuts" and "histos" lists
 * rebuild the path and description inputs, and each description text is parsed into a
 * HistoDescriptor that gets one histogram per cut in a folder taken from that cut's path template.
 * Records reach fillFe through a RecordGate: set-up records resolve properties and adopt binnings
 * and titles, and data records fill the histograms whose cut holds. Histograms are created only
 * after Init has made the tree and factory, and handlers that change the layout set
 * connectionChanged so that the set-up is redone.
 */
#include <algorithm>
#include <cmath>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AIDA/IAnalysisFactory.h"
#include "AIDA/IAnnotation.h"
#include "AIDA/IBaseHistogram.h"
#include "AIDA/IHistogram1D.h"
#include "AIDA/IHistogram2D.h"
#include "AIDA/IHistogramFactory.h"
#include "AIDA/ITree.h"
#include "AidaAccess.h"
#include "Corvane.h"
#include "HistoInputs.h"
#include "ListIndex.h"
#include "RecordGate.h"
#include "ResolvedProperty.h"
#include "Tavrel.h"

// One histogram description: the properties it shows (x first), their
// binnings and bin divisors, and per cut the folder, name and histogram.
struct HistoDescriptor {
    // Per cut, the histogram's name inside its folder: the path template's last part, with its
    // first "%s" replaced by the description input's name.
    std::vector<std::string> names;
    std::string title;
    // Per cut, an absolute folder; relative folders are put under /Histograms.
    std::vector<std::string> dirs;
    // The property paths as written, cut at the first '/' or ','.
    std::vector<std::string> properties;
    // Filled by lookUp in the order of properties; null where the record lacks the property.
    std::vector<FlowProperty*> propertyPointers;
    // Each at least 1, and applied only to a binning adopted from the property, because
    // placeHistograms creates with divided set to false.
    std::vector<int> divisors;
    // A bin count of 0: take the property's binning.
    std::vector<FlowBinning> binnings;
    // Per cut; null where creation failed or was refused, or after trashing.
    std::vector<AIDA::IBaseHistogram*> histograms;
};

// Fills a group of 1-D and 2-D histograms from event records. Each
// description input names one or two properties; every description gets
// one histogram per cut, in a folder given per cut by a path template, and
// a record fills the histograms of the cuts whose bool property is true
// ("*": no cut). The path and description inputs follow the lists given on
// "cuts" and "histos".
//
// Threads: built on the flow's creating thread, fed on the flow thread.
class Kestaly : public Corvane {
public:
    // Starts with the single cut "*" and one empty path, so each description gets one histogram in
    // the default folder.
    explicit Kestaly(std::string& instanceName);
    // Moves the histograms into the trash folder and removes the folders
    // that this leaves empty.
    ~Kestaly() override;

    void Init() override;
    // Empties every histogram unless the driver is running.
    void Reset() override;

private:
    // The inputs stand as "fevent", "cuts", a path per cut, "histos", then
    // a description per histogram.
    enum { kFevent = 0, kCuts = 1, kFirstPath = 2 };
    // With 3 cuts the paths sit at 2, 3 and 4, "histos" at 5, and the descriptions start at 2 + 3
    // + 1 = 6.
    int firstDescriptionInput() const { return kFirstPath + static_cast<int>(cuts.size()) + 1; }

    // One axis as it is handed to the histogram factory.
    struct Axis {
        int bins;
        double min;
        double max;
        bool usable() const { return bins >= 1 && std::isfinite(min) && std::isfinite(max) && max > min; }
    };

    void fillFe(void* value);
    void createCutInputs(void* value);
    void setPath(void* value);
    void createHistoInputs(void* value);
    void setHisto(void* value);

    // Removes `count` inputs from `first` on, leaving the texts remembered
    // for their names as they were.
    void removeInputs(int first, int count);
    void parseDescription(HistoDescriptor& d, const std::string& text);
    void parseProperty(HistoDescriptor& d, const std::string& word);
    std::string templateOf(size_t c) const;
    void placeHistograms(HistoDescriptor& d, const std::string& base, const std::string& histogramTitle);
    Axis axisOf(const HistoDescriptor& d, size_t i, bool divided) const;
    AIDA::IBaseHistogram* createHistogram(const HistoDescriptor& d, const std::string& histogramName,
                                          const std::string& histogramTitle, bool divided);
    void setOverlay(HistoDescriptor& d);
    void trashHistograms(HistoDescriptor& d);

    // Looks the cut and description properties up in `record`.
    void lookUp(Tavrel& record);
    // The set-up on an announcement or a changed connection: pointers,
    // adopted binnings, titles.
    void setUp(Tavrel& record);
    void adoptBinnings(HistoDescriptor& d);
    void setTitles(HistoDescriptor& d);
    // Whether some cut holds for the current record (flags per cut).
    bool cutFlags();
    void fillDescriptor(HistoDescriptor& d);
    void RemoveDirsIfEmpty(std::string folder);

    // Deleted by the destructor; tree is not.
    AIDA::IHistogramFactory* histogramFactory;
    AIDA::ITree* tree;
    // One per cut; an empty path means the default template "/Histograms/%s_<cut>".
    std::vector<std::string> paths;
    std::vector<HistoDescriptor> descriptors;
    std::vector<std::string> cuts;
    std::vector<FlowProperty*> cutProperties;
    // The handlers set connectionChanged, which the gate watches, so that the set-up is done
    // again.
    RecordGate recordGate;
    // One per cut, for the current record only.
    std::vector<char> flags;
    // Reused buffers for list values converted to double, one per axis.
    std::vector<double> xValues;
    std::vector<double> yValues;
};

namespace {

const char* const kDefaultFolder = "/Histograms";
const char* const kDescriptionHelp =
    "Histogram description: <FlowProperty for x>[/bin_divisor] <FlowProperty for y>[/bin_divisor] [| <title>]";

// Sets an annotation item, adding it when absent.
void setItem(AIDA::IBaseHistogram& histogram, const std::string& key, const std::string& value) {
    AIDA::IAnnotation& annotation = histogram.annotation();
    // When the key already exists, addItem returns false and the value is overwritten.
    if (!annotation.addItem(key, value, false)) annotation.setValue(key, value);
}

// The property's label, or `path` when it is absent or has none.
std::string labelOf(const FlowProperty* property, const std::string& path) {
    return property != nullptr && !property->label.empty() ? property->label : path;
}

// What a cut adds to the titles: its property's label, even an empty one;
// its path only when the property is absent. "*" adds nothing.
std::string cutLabelOf(const FlowProperty* property, const std::string& path) {
    // The cut "*" with no property, or a property whose label is empty, adds nothing, so the title
    // gets no bracket.
    std::string label = property != nullptr ? property->label : path;
    return label == "*" ? "" : label;
}

// The values of a list property as doubles (`buffer` holds converted
// ones), its formula computed first. Lists of short, int, float and double
// fill; any other type and an absent property give an empty list.
const std::vector<double>& valuesOf(FlowProperty* property, std::vector<double>& buffer) {
    // Static so that a reference can be returned on every path.
    static const std::vector<double> none;
    ResolvedProperty resolved;
    resolved.take(property);
    if (resolved.value == nullptr || resolved.type == vorn_vector_uint64) return none;
    resolved.evaluate();
    const std::vector<double>* values = resolved.doubles(buffer);
    return values != nullptr ? *values : none;
}

}  // namespace

Kestaly::Kestaly(std::string& instanceName)
    : Corvane(nullptr, "NoName"),
      histogramFactory(nullptr),
      tree(nullptr),
      paths(1),
      cuts(1, "*"),
      recordGate(&connectionChanged) {
    name = instanceName;
    description = "Generates group of histograms";
    inputs.push_back(Input("fevent", CORVANE_HANDLER(&Kestaly::fillFe), vorn_tavrel, "Tavrel to be histo'd"));
    inputs.push_back(Input("cuts", CORVANE_HANDLER(&Kestaly::createCutInputs), vorn_vector_string,
                           "Cut variables (bool) from Tavrel or \"*\" for no cut.\n"
                           "Define a histogram path for each entry."));
    inputs.push_back(Input("path", CORVANE_HANDLER(&Kestaly::setPath), vorn_string,
                           "Histogram path. No spaces. \"%s\" marks the base name."));
    inputs.push_back(Input("histos", CORVANE_HANDLER(&Kestaly::createHistoInputs), vorn_vector_string,
                           "Histogram inputs to create"));
    std::cout << name << " instantiated" << std::endl;
}

// Moves each created histogram into the trash folder, then removes the folders that became empty,
// before the factory is deleted.
Kestaly::~Kestaly() {
    if (tree != nullptr) {
        tree->mkdirs(aidaaccess::kTrashFolder);
        for (HistoDescriptor& d : descriptors) {
            size_t count = std::min({d.histograms.size(), d.dirs.size(), d.names.size()});
            for (size_t c = 0; c < count; ++c) {
                if (d.histograms[c] == nullptr) continue;
                tree->mv(aidaaccess::joinPath(d.dirs[c], d.names[c]), aidaaccess::kTrashFolder);
                RemoveDirsIfEmpty(d.dirs[c]);
            }
        }
    }
    delete histogramFactory;
    std::cout << name << " deleted" << std::endl;
}

void Kestaly::Init() {
    // Sets tree; on failure both tree and factory stay null and no histogram is ever created.
    AIDA::IAnalysisFactory* factory = aidaaccess::openMemoryTree(*this, tree);
    if (factory == nullptr) return;
    histogramFactory = factory->createHistogramFactory(*tree);
    if (histogramFactory == nullptr || !aidaaccess::showPlotter(*factory, "HistogramViewer")) return;
    Reset();
    std::cout << name << " initialized." << std::endl;
}

void Kestaly::Reset() {
    // While the driver runs, Reset leaves the contents alone.
    if (aidaaccess::driverRunning(*this)) return;
    for (HistoDescriptor& d : descriptors)
        for (AIDA::IBaseHistogram* histogram : d.histograms)
            if (histogram != nullptr) histogram->reset();
}

void Kestaly::removeInputs(int first, int count) {
    std::vector<std::pair<std::string, const std::string*> > kept;
    // A copy, so that the pointers stored in kept stay valid while replaceInputs changes
    // rememberedValues; each name then gets its old text back, or loses its entry if it had none.
    std::map<std::string, std::string> before = rememberedValues;
    for (int i = first; i < first + count; ++i) {
        auto found = before.find(inputs[i].name);
        kept.emplace_back(inputs[i].name, found != before.end() ? &found->second : nullptr);
    }
    std::vector<std::string> none;
    // With no names and the inputs after the range kept, this drops exactly the count inputs
    // starting at first.
    replaceInputs(inputs[first], none, first, static_cast<int>(inputs.size()) - first - count);
    for (const auto& entry : kept) {
        if (entry.second != nullptr)
            rememberedValues[entry.first] = *entry.second;
        else
            rememberedValues.erase(entry.first);
    }
}

void Kestaly::createCutInputs(void* value) {
    const std::vector<std::string>& list = *static_cast<std::vector<std::string>*>(value);
    // "histos" and a description per histogram follow the paths.
    const int inputsAfterPaths = 1 + static_cast<int>(descriptors.size());
    // Removes every path input but the one at kFirstPath, e.g. with 3 cuts inputs 3 and 4 go, and
    // the survivor is replaced below.
    if (cuts.size() > 1) removeInputs(kFirstPath + 1, static_cast<int>(cuts.size()) - 1);
    // An empty list falls back to the single cut "*", so there is always at least one cut and one
    // path.
    cuts = list.empty() ? std::vector<std::string>(1, "*") : list;
    paths.resize(cuts.size());
    std::vector<std::string> names;
    // A single cut keeps the name "path"; several give "path1" to "pathN".
    if (list.size() < 2) {
        names.push_back("path");
    } else {
        for (size_t i = 1; i <= list.size(); ++i) names.push_back("path" + std::to_string(i));
    }
    // The copy drops its connection, so the new path inputs start unconnected.
    Input prototype = inputs[kFirstPath];
    prototype.sender = nullptr;
    prototype.senderOutput = 0;
    replaceInputs(prototype, names, kFirstPath, inputsAfterPaths);
    connectionChanged = true;
}

void Kestaly::setPath(void* value) {
    // Position of the calling input among the path inputs; texts for inputs out of range are
    // ignored.
    int k = currentInput - kFirstPath;
    if (!vorn::inList(k, paths.size()) || !vorn::inList(k, cuts.size())) return;
    const std::string& text = *static_cast<std::string*>(value);
    // An empty text gives the default template, e.g. the cut "sel" gives "/Histograms/%s_sel".
    paths[k] = text.empty() ? std::string(kDefaultFolder) + "/%s_" + cuts[k] : text;
}

void Kestaly::createHistoInputs(void* value) {
    // Copied, because the handler's value may belong to an input that replaceInputs changes.
    std::vector<std::string> list = *static_cast<std::vector<std::string>*>(value);
    // Descriptions that the list no longer holds leave their histograms to the trash.
    for (size_t k = list.size(); k < descriptors.size(); ++k) trashHistograms(descriptors[k]);
    // Descriptors kept in place keep their histograms; new ones stay empty until their input gets
    // a text.
    descriptors.resize(list.size());
    Input prototype("dummy", CORVANE_HANDLER(&Kestaly::setHisto), vorn_string, kDescriptionHelp);
    // The descriptions are the last inputs, so nothing after them is kept.
    replaceInputs(prototype, list, firstDescriptionInput(), 0);
    connectionChanged = true;
}

void Kestaly::setHisto(void* value) {
    int k = currentInput - firstDescriptionInput();
    if (!vorn::inList(k, descriptors.size())) return;
    HistoDescriptor& d = descriptors[k];
    // The input's name, taken from the "histos" list, replaces "%s" in the path templates.
    const std::string base = inputs[currentInput].name;
    // A new description replaces the one the input had.
    trashHistograms(d);
    d = HistoDescriptor();
    parseDescription(d, *static_cast<std::string*>(value));
    std::string histogramTitle = d.title;
    // Without a title, "px py" gives "py vs px" and "px" gives "px".
    if (histogramTitle.empty() && d.properties.size() == 1) histogramTitle = d.properties[0];
    if (histogramTitle.empty() && d.properties.size() >= 2) histogramTitle = d.properties[1] + " vs " + d.properties[0];
    placeHistograms(d, base, histogramTitle);
    setOverlay(d);
    connectionChanged = true;
}

// E.g. "px/2 py,50,0,10 | Momentum" gives the properties px and py, a divisor of 2 for px, a
// binning for py of 50 bins from 0 to 10, and the title "Momentum" with leading blanks dropped.
void Kestaly::parseDescription(HistoDescriptor& d, const std::string& text) {
    size_t bar = text.find('|');
    std::istringstream words(text.substr(0, bar));
    std::string word;
    while (words >> word) parseProperty(d, word);
    if (bar == std::string::npos) return;
    size_t start = text.find_first_not_of(" \t", bar + 1);
    if (start != std::string::npos) d.title = text.substr(start);
}

void Kestaly::parseProperty(HistoDescriptor& d, const std::string& word) {
    // Both orders work: "px,50,0,10/2" and "px/2,50,0,10" give the same binning and divisor, since
    // the binning read stops at the '/' and the divisor read stops at the ','.
    d.properties.push_back(word.substr(0, word.find_first_of("/,")));
    d.binnings.push_back(FlowBinning());
    d.divisors.push_back(1);
    size_t comma = word.find(',');
    if (comma != std::string::npos) {
        // "<bins>,<min>,<max>", each separator any one character.
        std::istringstream in(word.substr(comma + 1));
        // The classic locale makes '.' the decimal point whatever the global locale is.
        in.imbue(std::locale::classic());
        FlowBinning& binning = d.binnings.back();
        char separator;
        // Parsing stops at the first field that fails, and the fields read before it stay.
        if (in >> binning.bins && in.get(separator) && in >> binning.min && in.get(separator)) in >> binning.max;
    }
    size_t slash = word.find('/');
    if (slash != std::string::npos) {
        std::istringstream in(word.substr(slash + 1));
        in.imbue(std::locale::classic());
        int divisor = 0;
        // A divisor that is not a number or is below 1 is reported and the divisor stays 1.
        if (in >> divisor && divisor >= 1)
            d.divisors.back() = divisor;
        else
            std::cout << name << ": Bin divisor " << word.substr(slash) << " refused." << std::endl;
    }
}

// c must be below cuts.size(); an empty path falls back to the default template.
std::string Kestaly::templateOf(size_t c) const {
    if (c < paths.size() && !paths[c].empty()) return paths[c];
    return std::string(kDefaultFolder) + "/%s_" + cuts[c];
}

// E.g. the template "/Histograms/%s_sel" with base "h1" gives the folder "/Histograms" and the
// name "h1_sel", and "run/%s" gives the folder "/Histograms/run".
void Kestaly::placeHistograms(HistoDescriptor& d, const std::string& base, const std::string& histogramTitle) {
    const size_t count = cuts.size();
    d.dirs.assign(count, "");
    d.names.assign(count, "");
    d.histograms.assign(count, nullptr);
    for (size_t c = 0; c < count; ++c) {
        std::string full = templateOf(c);
        size_t mark = full.find("%s");
        // Only the first "%s" is replaced.
        if (mark != std::string::npos) full.replace(mark, 2, base);
        size_t slash = full.rfind('/');
        std::string folder = slash == std::string::npos ? "" : full.substr(0, slash);
        std::string histogramName = slash == std::string::npos ? full : full.substr(slash + 1);
        if (folder.empty())
            folder = kDefaultFolder;
        else if (folder[0] != '/')
            folder = std::string(kDefaultFolder) + "/" + folder;
        d.dirs[c] = folder;
        d.names[c] = histogramName;
        // The folder is entered before the histogram is created, so the histogram is placed in it.
        if (tree != nullptr && histogramFactory != nullptr) aidaaccess::enterFolder(*tree, folder);
        if (d.properties.empty()) {
            // While the inputs are being replaced, descriptions are still empty, so the message is
            // held back.
            if (!replacingInputs)
                std::cout << name << ": Cannot create histogram " << histogramName << " with no parameters"
                          << std::endl;
        } else if (d.properties.size() > 2) {
            std::cout << name << ": Cannot create histogram " << histogramName << " with dimension > 2" << std::endl;
        } else {
            d.histograms[c] = createHistogram(d, histogramName, histogramTitle, false);
        }
    }
}

Kestaly::Axis Kestaly::axisOf(const HistoDescriptor& d, size_t i, bool divided) const {
    const FlowBinning& binning = d.binnings[i];
    // A binning without bins gives 100 bins from 0 to 100, never divided; with divided, 100 bins
    // and a divisor of 3 give 33.
    if (binning.bins == 0) return Axis{100, 0, 100};
    return Axis{divided ? binning.bins / d.divisors[i] : binning.bins, binning.min, binning.max};
}

AIDA::IBaseHistogram* Kestaly::createHistogram(const HistoDescriptor& d, const std::string& histogramName,
                                               const std::string& histogramTitle, bool divided) {
    // Before Init there is nothing to create with.
    if (tree == nullptr || histogramFactory == nullptr) return nullptr;
    const bool twoD = d.properties.size() == 2;
    Axis x = axisOf(d, 0, divided);
    // A 1-D histogram reuses x as y, so the check below passes on y.
    Axis y = twoD ? axisOf(d, 1, divided) : x;
    if (!x.usable() || !y.usable()) {
        std::cout << name << ": Not enough binning information for " << histogramName << "." << std::endl;
        return nullptr;
    }
    // Counted in long long so that e.g. 100000 × 100000 cells cannot overflow before cellsAllowed
    // sees the number.
    if (!histoinputs::cellsAllowed(name, histogramName, static_cast<long long>(x.bins) * (twoD ? y.bins : 1)))
        return nullptr;
    AIDA::IBaseHistogram* histogram = nullptr;
    if (twoD)
        histogram = histogramFactory->createHistogram2D(histogramName, histogramTitle, x.bins, x.min, x.max, y.bins,
                                                        y.min, y.max, "");
    else
        histogram = histogramFactory->createHistogram1D(histogramName, histogramTitle, x.bins, x.min, x.max, "");
    // The axis titles are the property paths; a 1-D histogram gets "Counts" on y.
    if (histogram != nullptr) aidaaccess::addAxisTitles(*histogram, d.properties[0], twoD ? d.properties[1] : "Counts");
    return histogram;
}

// Lists the other cuts' histograms, one path per line, on the first cut's histogram, e.g. cuts "*"
// and "sel" give "/Histograms/h1_sel\n".
void Kestaly::setOverlay(HistoDescriptor& d) {
    if (d.histograms.empty() || d.histograms[0] == nullptr) return;
    std::string overlay;
    size_t count = std::min(d.dirs.size(), d.names.size());
    for (size_t c = 1; c < count; ++c) overlay += d.dirs[c] + "/" + d.names[c] + "\n";
    setItem(*d.histograms[0], "Overlay", overlay);
}

// Clears every pointer but keeps dirs and names; without a tree nothing is moved and the pointers
// stay.
void Kestaly::trashHistograms(HistoDescriptor& d) {
    if (tree == nullptr) return;
    size_t count = std::min({d.histograms.size(), d.dirs.size(), d.names.size()});
    for (size_t c = 0; c < count; ++c) {
        if (d.histograms[c] != nullptr) aidaaccess::moveToTrash(*tree, aidaaccess::joinPath(d.dirs[c], d.names[c]));
        d.histograms[c] = nullptr;
    }
}

void Kestaly::fillFe(void* value) {
    // The gate chooses adopt; setUp includes the lookUp.
    auto resolve = [this](Tavrel& record, bool adopt) {
        if (adopt)
            setUp(record);
        else
            lookUp(record);
    };
    if (recordGate.pass(*this, value, resolve) != RecordGate::kData) return;
    // When no cut holds, no histogram is filled for this record.
    if (!cutFlags()) return;
    for (HistoDescriptor& d : descriptors) fillDescriptor(d);
}

void Kestaly::lookUp(Tavrel& record) {
    // A cut property that is not a bool is reported but kept; cutFlags then treats it as false.
    cutProperties.assign(cuts.size(), nullptr);
    for (size_t c = 0; c < cuts.size(); ++c) {
        FlowProperty* property = record.GetProperty(cuts[c]);
        if (property != nullptr && property->type != vorn_bool)
            std::cout << name << ": Cut property " << cuts[c] << " is not a bool." << std::endl;
        cutProperties[c] = property;
    }
    for (HistoDescriptor& d : descriptors) {
        d.propertyPointers.assign(d.properties.size(), nullptr);
        for (size_t i = 0; i < d.properties.size(); ++i) d.propertyPointers[i] = record.GetProperty(d.properties[i]);
    }
}

void Kestaly::setUp(Tavrel& record) {
    // Done first, because adoptBinnings, setTitles and setOverlay read the pointers it resolves.
    lookUp(record);
    for (HistoDescriptor& d : descriptors) {
        adoptBinnings(d);
        setTitles(d);
        // After adoptBinnings, because a recreated first histogram has lost its Overlay item.
        setOverlay(d);
    }
}

// Only binnings with no bins, meaning none were given in the description, take the property's;
// once the property has a nonzero bin count the adopted one stays, since later calls skip it.
void Kestaly::adoptBinnings(HistoDescriptor& d) {
    bool changed = false;
    for (size_t i = 0; i < d.propertyPointers.size() && i < d.binnings.size(); ++i) {
        const FlowProperty* property = d.propertyPointers[i];
        FlowBinning& binning = d.binnings[i];
        if (property == nullptr || binning.bins != 0) continue;
        const FlowBinning& offered = property->binning;
        if (offered.bins != binning.bins || offered.min != binning.min || offered.max != binning.max) {
            binning.bins = offered.bins;
            binning.min = offered.min;
            binning.max = offered.max;
            changed = true;
        }
    }
    // Unchanged binnings and descriptions that have no histograms keep their histograms as they
    // are.
    if (!changed || d.properties.empty() || d.properties.size() > 2) return;
    if (tree == nullptr || histogramFactory == nullptr) return;
    size_t count = std::min({d.histograms.size(), d.dirs.size(), d.names.size()});
    for (size_t c = 0; c < count; ++c) {
        if (d.histograms[c] != nullptr) aidaaccess::moveToTrash(*tree, aidaaccess::joinPath(d.dirs[c], d.names[c]));
        aidaaccess::enterFolder(*tree, d.dirs[c]);
        // Created with the divisor applied and with its name as title; setTitles, which setUp runs
        // next, sets the real title.
        d.histograms[c] = createHistogram(d, d.names[c], d.names[c], true);
    }
}

void Kestaly::setTitles(HistoDescriptor& d) {
    const size_t dimension = d.properties.size();
    // With a title given in the description, no Title-X or Title-Y items are set.
    if (dimension == 0 || dimension > 2 || d.propertyPointers.size() != dimension) return;
    std::string text = d.title;
    if (text.empty()) {
        std::string x = labelOf(d.propertyPointers[0], d.properties[0]);
        std::string y = dimension == 2 ? labelOf(d.propertyPointers[1], d.properties[1]) : "";
        for (AIDA::IBaseHistogram* histogram : d.histograms) {
            if (histogram == nullptr) continue;
            setItem(*histogram, "Title-X", x);
            if (dimension == 2) setItem(*histogram, "Title-Y", y);
        }
        text = dimension == 2 ? y + " vs " + x : x;
    }
    // E.g. the labels "p" and "E" with the cut label "sel" give "E vs p [sel]".
    size_t count = std::min({d.histograms.size(), cuts.size(), cutProperties.size()});
    for (size_t c = 0; c < count; ++c) {
        if (d.histograms[c] == nullptr) continue;
        std::string label = cutLabelOf(cutProperties[c], cuts[c]);
        d.histograms[c]->setTitle(label.empty() ? text : text + " [" + label + "]");
    }
}

// A cut with no property holds only when it is "*", e.g. cuts "*" and "isMuon" with isMuon absent
// give the flags 1 and 0.
bool Kestaly::cutFlags() {
    flags.assign(cuts.size(), 0);
    bool any = false;
    for (size_t c = 0; c < cuts.size(); ++c) {
        const FlowProperty* property = c < cutProperties.size() ? cutProperties[c] : nullptr;
        bool holds;
        if (property == nullptr)
            holds = cuts[c] == "*";
        else
            // Read as a byte: storage that holds no valid bool still gives a flag.
            holds = property->type == vorn_bool && property->value != nullptr &&
                    *static_cast<const unsigned char*>(property->value) != 0;
        flags[c] = holds;
        any = any || holds;
    }
    return any;
}

// Each element of a list fills once; 2-D pairs the x and y elements by index.
void Kestaly::fillDescriptor(HistoDescriptor& d) {
    const size_t dimension = d.properties.size();
    if (dimension == 0 || dimension > 2 || d.propertyPointers.size() != dimension) return;
    const size_t count = std::min(d.histograms.size(), flags.size());
    const std::vector<double>& x = valuesOf(d.propertyPointers[0], xValues);
    if (dimension == 1) {
        for (size_t c = 0; c < count; ++c) {
            // The dynamic_cast skips a histogram whose kind does not match the dimension.
            AIDA::IHistogram1D* histogram = flags[c] ? dynamic_cast<AIDA::IHistogram1D*>(d.histograms[c]) : nullptr;
            if (histogram == nullptr) continue;
            for (double v : x) histogram->fill(v, 1.0);
        }
        return;
    }
    const std::vector<double>& y = valuesOf(d.propertyPointers[1], yValues);
    // Lists of different lengths fill nothing for this record.
    if (x.size() != y.size()) return;
    for (size_t c = 0; c < count; ++c) {
        AIDA::IHistogram2D* histogram = flags[c] ? dynamic_cast<AIDA::IHistogram2D*>(d.histograms[c]) : nullptr;
        if (histogram == nullptr) continue;
        for (size_t i = 0; i < x.size(); ++i) histogram->fill(x[i], y[i], 1.0);
    }
}

// Walks up from folder and removes each empty folder, e.g. "/Histograms/run" and then
// "/Histograms"; it stops at the first one that still holds objects, at the root, or when cd or
// rmdir fails, and leaves the tree in the parent of the last folder removed.
void Kestaly::RemoveDirsIfEmpty(std::string folder) {
    while (!folder.empty() && folder != "/") {
        if (!tree->cd(folder) || !tree->listObjectNames(".", false).empty()) return;
        tree->cd("..");
        if (!tree->rmdir(folder)) return;
        folder = tree->pwd();
    }
}

CORVANE_MODULE(Kestaly)
