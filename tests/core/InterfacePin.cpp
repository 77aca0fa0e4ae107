// A program built the way a separately compiled plug-in is: it includes
// none of the system's headers and declares the classes it uses itself,
// field by field and virtual operation by virtual operation, in the order
// plug-ins rely on. It then drives real modules, input records and a real
// event record through those declarations, so a moved slot, a changed
// return type or a changed layout in Corvane.zlk or Tavrel.so makes it fail.
// It also creates trees of the built-in AIDA system and reads them from the
// system's global list, declared here as such a plug-in declares it.
//
//   interface_pin <directory of Counter.zlk and Display.zlk> <scratch file>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// These numbers are passed straight into the library, so each must equal the library's code for
// that type; values left out are unused here, and the rest must not be renumbered to close the
// gaps.
enum vorn_type {
    vorn_none = 0, vorn_short = 5, vorn_int = 7, vorn_bool = 8, vorn_float = 9, vorn_double = 10, vorn_uint64 = 11,
    vorn_cstring = 13, vorn_any = 18, vorn_string = 19, vorn_vector_short = 20, vorn_vector_int = 21,
    vorn_vector_float = 24, vorn_vector_double = 25, vorn_vector_string = 26, vorn_tavrel = 100
};

// Only pointers to these classes are used, so no layout is declared for them.
class Mesgrave;
class pluginHandle;
class stringstore;

// The order of the virtual declarations fixes each one's table slot, and the order of the data
// members fixes their offsets; calls go through the table of objects built by the library, and
// fields are read directly, so a mismatch shows up as a wrong call or a wrong value.
class Corvane {
public:
    // The constructor is a direct linked call, the three virtuals go through the table, and
    // sender, type, converter and converterObject are read as fields; sizeof(Input) also sets the
    // stride used to index the inputs vector.
    class Input {
    public:
        Input(const std::string& name, void (Corvane::*callback)(void*), vorn_type type,
              const std::string& description);
        virtual ~Input();
        virtual void SetConverterFrom(vorn_type source);
        virtual std::string GetInputString();

        std::string name;
        // A pointer to a member function is wider than a plain pointer, so each of these two
        // fields moves every later field by more than a pointer's width.
        void (Corvane::*callback)(void*);
        void (Corvane::*converter)(void*);
        vorn_type type;
        std::string description;
        std::string value;
        Corvane* sender;
        Corvane* converterObject;
        unsigned int senderOutput;
    };

    // Output has no virtuals, and only name and type are read, but every field is still needed:
    // sizeof(Output) sets the stride of outputs.
    class Output {
    public:
        std::string name;
        vorn_type type;
        std::string description;
        std::vector<Corvane*> receivers;
        std::vector<unsigned int> receiverInputs;
        std::vector<Corvane*> targets;
        std::vector<void (Corvane::*)(void*)> methods;
    };

    virtual ~Corvane();
    virtual void Init();
    virtual void Reset();
    virtual void AddReceiver(const std::string& output, Corvane* receiver, const std::string& input);
    virtual void AddReceiver(int output, Corvane* receiver, int input);
    virtual void RemoveReceiver(const std::string& output, Corvane* receiver, const std::string& input);
    virtual void RemoveReceiver(int output, Corvane* receiver, int input);
    virtual void RefreshReceivers(int output);
    virtual void SetSender(const std::string& input, Corvane* sender, const std::string& output);
    virtual void SetSender(int input, Corvane* sender, int output);
    virtual void SetInput(const std::string& input, void* value);
    virtual void SetInput(int input, void* value);
    virtual void SendOutput(unsigned int output, void* value);
    virtual void Start();
    virtual void Stop();
    virtual void SetPosition(float x, float y);
    virtual void GetPosition(float& x, float& y);
    virtual void SetSize(float width, float height);
    virtual void GetSize(float& width, float& height);
    virtual float GetEntryHeight();
    virtual void GetFullSize(float& width, float& height);
    virtual void GetActualSize(float& width, float& height);
    virtual void SetCollapsed(bool collapsed);
    virtual bool IsCollapsed();
    virtual void SetName(const std::string& name);
    virtual std::string& GetName();
    virtual void SetHandle(pluginHandle* handle);
    virtual pluginHandle* GetHandle();
    virtual void SetManager(Mesgrave* manager);
    virtual Mesgrave* GetManager();
    // This overload sits far from its int sibling, because a slot follows where a virtual is
    // declared, not how overloads are grouped.
    virtual void SendOutput(Corvane::Output& output, void* value);
    virtual std::vector<Corvane::Output>* GetOutputs();
    virtual std::vector<Corvane::Output*>* GetOutputPointers();
    virtual std::vector<Corvane::Output*>* GetConOutputs();
    // The pointer and string overloads swap order from pair to pair; pinConverters takes member
    // pointers from these exact declarations, so swapping any pair is caught.
    virtual void convertToShort(std::string*);
    virtual void convertToShort(char*);
    virtual void convertToInt(std::string*);
    virtual void convertToInt(char*);
    virtual void convertToInt64(std::string*);
    virtual void convertToInt64(char*);
    virtual void convertToFloat(std::string*);
    virtual void convertToFloat(char*);
    virtual void convertToDouble(std::string*);
    virtual void convertToDouble(char*);
    virtual void convertToString(bool*);
    virtual void convertToString(char*);
    virtual void convertToCString(bool*);
    virtual void convertToCString(std::string*);
    virtual void convertToIntV(char*);
    virtual void convertToIntV(std::string*);
    virtual void convertToStringV(std::string*);
    virtual void convertToStringV(char*);
    virtual void convertToShortV(char*);
    virtual void convertToShortV(std::string*);
    virtual void convertToFloatV(char*);
    virtual void convertToFloatV(std::string*);
    virtual void convertToDoubleV(char*);
    virtual void convertToDoubleV(std::string*);
    virtual std::vector<Corvane::Input>* GetInputs();
    virtual std::vector<Corvane::Input*>* GetInputPointers();
    virtual std::vector<Corvane::Input*>* GetConInputs();
    virtual Corvane* FindReceiver(Corvane* receiver, vorn_type source, Corvane::Input& input);
    virtual int GetNumberForInput(const std::string& name);
    virtual std::string GetInputString(int index);
    virtual void GetInputPosition(int index, float& x, float& y, bool yUp);
    virtual void GetOutputPosition(int index, float& x, float& y, bool yUp);

    // Offsets of these fields are checked directly by pinModules through name, posX, collapsed,
    // sizeY, inputs and outputs.
    std::vector<Corvane::Output> outputs;
    std::set<Corvane::Output*> connectedOutputs;
    void (Corvane::*converterCallback)(void*);
    Corvane* converterTarget;
    std::vector<Corvane::Input> inputs;
    std::set<Corvane::Input*> connectedInputs;
    bool connectionChanged;
    bool running;
    float posX, posY;
    float sizeX, sizeY;
    bool collapsed;
    std::string name;
    std::string description;
    pluginHandle* handle;
    Mesgrave* manager;
    int currentInput;
    std::map<std::string, std::string> rememberedValues;
    bool replacingInputs;
};

class pluginHandle {
public:
    // The instance name is taken by non-const reference, which is why load copies the C string
    // into a local std::string first.
    pluginHandle(const std::string& name, void* lib, Corvane* (*newObject)(std::string&), void (*delObject)(void*));
    virtual ~pluginHandle();
    virtual void* findSymbol(const std::string& className, const std::string& function, const std::string& signature);
    virtual void Load();
    virtual void SetPath(const std::string& dir);

    std::string superdir;
    std::string path;
    std::string dir;
    std::string name;
    void* lib;
    Corvane* (*newObject)(std::string&);
    void (*delObject)(void*);
};

// With str() as its only virtual, a call through a stringstore pointer uses the table's first
// slot.
class stringstore {
public:
    virtual const char* str() = 0;
};

class formulaParser;
class Tavrel;

class FlowBinning {
public:
    FlowBinning();
    // This inline constructor builds the object in this program's layout, and the library's copy
    // constructor and destructor then read it, so the field order must match.
    FlowBinning(double min, double max, int bins) : min(min), max(max), bins(bins) {}
    FlowBinning(const FlowBinning& other);
    FlowBinning& operator=(const FlowBinning& other);
    ~FlowBinning();

    double min;
    double max;
    int bins;
    std::vector<double> values;
};

class FlowProperty {
public:
    FlowProperty();
    // label and values stay default-constructed; the temporary is copied into the map by the
    // library's assignment operator at the call in pinRecord.
    FlowProperty(vorn_type type, const FlowBinning& binning, void* value)
        : showBinning(0), type(type), binning(binning), value(value), formula(0), owner(0) {}
    FlowProperty(const FlowProperty& other);
    FlowProperty& operator=(const FlowProperty& other);
    ~FlowProperty();

    std::string label;
    unsigned int showBinning;
    vorn_type type;
    FlowBinning binning;
    void* value;
    formulaParser* formula;
    Tavrel* owner;
};

// Tavrel's constructor, operator[] and GetProperty are linked calls, str() goes through the
// inherited slot, and properties, text and announce are read as fields.
class Tavrel : public stringstore {
public:
    Tavrel();
    ~Tavrel();
    FlowProperty& operator[](const std::string& name);
    FlowProperty* GetProperty(std::string path);
    const char* str();

    std::map<std::string, FlowProperty> properties;
    std::string text;
    bool announce;
};

// The leading operations of the AIDA interfaces that make a tree.
namespace AIDA {
// Only the destructor is declared, so deleting through ITree* runs the library's destructor
// through the table.
class ITree {
public:
    virtual ~ITree();
};
class ITreeFactory {
public:
    virtual ~ITreeFactory();
    // create() must sit in the slot right after the destructor's entries, because it is the only
    // one of the factory's operations declared here.
    virtual ITree* create() = 0;
};
class IAnalysisFactory {
public:
    virtual ~IAnalysisFactory();
    virtual ITreeFactory* createTreeFactory() = 0;
};
}  // namespace AIDA

class VornTree;
// VornTree stays incomplete, because only the entries' addresses are compared; the list is the
// library's global object.
extern std::vector<VornTree*> treeList;
extern "C" AIDA::IAnalysisFactory* AIDA_createAnalysisFactory();

namespace {

// Each failed check adds one here; main exits with 1 when this is nonzero.
int failures = 0;

// A failed check is reported and counted, and the run then goes on, so one run lists every slot
// that is out of place.
void expect(bool holds, const std::string& what) {
    if (holds) return;
    std::cerr << "interface_pin: " << what << std::endl;
    ++failures;
}

std::string capturedFile;

// Both the C++ stream and C stdio are flushed, so text written through either reaches the file
// before it is reread; the result holds everything printed since startup, which is why callers
// search it rather than compare it whole.
std::string stdoutSoFar() {
    std::cout.flush();
    std::fflush(stdout);
    std::ifstream in(capturedFile.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record's text through stringstore's one slot.
void pinRecord() {
    Tavrel event;
    double energy = 3.5;
    // The property points at the local energy, so str() formats its current value, here "3.5".
    event["energy"] = FlowProperty(vorn_double, FlowBinning(0, 10, 100), &energy);
    stringstore* store = &event;
    const char* text = store->str();
    expect(text != 0 && std::strcmp(text, "energy:\t3.5\n") == 0, "str() of a data record");
    // str() returns the buffer of the record's own text member, not a separate copy.
    expect(text == event.text.c_str(), "str() hands out the record's own text");
    // With announce set, str() lists each property's type name instead of its value.
    event.announce = true;
    expect(std::strcmp(store->str(), "energy:\tdouble\n") == 0, "str() of an announce record");
    expect(event.GetProperty("energy") == &event.properties["energy"], "GetProperty finds the property");
}

// SetPath must set dir, and Load must then fill lib and both entry points; when newObject is
// missing this returns null and pinModules skips its module checks.
Corvane* load(pluginHandle& plugin, const char* dir, const char* instance) {
    plugin.SetPath(dir);
    expect(plugin.dir == dir, std::string("SetPath sets dir of ") + plugin.name);
    plugin.Load();
    expect(plugin.lib != 0 && plugin.newObject != 0 && plugin.delObject != 0, "Load finds the entry points");
    if (plugin.newObject == 0) return 0;
    // findSymbol must find the same address that Load stored.
    expect(plugin.findSymbol("", "newObject", "RSs") == reinterpret_cast<void*>(plugin.newObject),
           "findSymbol finds newObject");
    std::string name = instance;
    return plugin.newObject(name);
}

bool listed(size_t index, const void* tree) {
    // The bounds test comes first, so a short list fails the check instead of being read past its
    // end; the raw addresses match only if a tree's ITree part starts at its VornTree's address.
    return index < treeList.size() && static_cast<const void*>(treeList[index]) == tree;
}

// Trees of the built-in AIDA system enter and leave its global list.
void pinTreeList() {
    AIDA::IAnalysisFactory* factory = AIDA_createAnalysisFactory();
    AIDA::ITreeFactory* trees = factory->createTreeFactory();
    // Entries are counted from here on, so trees already listed before this call do not matter.
    size_t first = treeList.size();
    AIDA::ITree* a = trees->create();
    AIDA::ITree* b = trees->create();
    // Deleting the tree factory must leave both trees alive and listed, as the next check
    // requires.
    delete trees;
    expect(treeList.size() == first + 2 && listed(first, a) && listed(first + 1, b), "treeList holds new trees");
    delete a;
    // A deleted tree's entry is set to null rather than erased, so b keeps its index.
    expect(listed(first, nullptr) && listed(first + 1, b), "a deleted tree's treeList entry is null");
    delete factory;
    // Deleting the analysis factory destroys b as well; its entry turns null and the list keeps
    // its length, so b must not be touched afterwards.
    expect(treeList.size() == first + 2 && listed(first + 1, nullptr), "the factory deletes the trees still alive");
}

typedef void (Corvane::*Handler)(void*);
// The cast gives all converters one type so they can be compared with what SetConverterFrom
// stores.
template <class Arg> Handler handler(void (Corvane::*converter)(Arg*)) { return reinterpret_cast<Handler>(converter); }

struct ConverterCase {
    vorn_type target;
    vorn_type source;
    Handler expected;  // a pointer to a virtual member holds its table slot
};

// The converter that the library picks for a pair is the one at our slot.
void pinConverters() {
    typedef std::string S;
    // Each case pairs a target and source type with the converter declared for that conversion;
    // the order of the cases does not matter, because n only labels messages.
    const ConverterCase cases[] = {
        {vorn_short, vorn_string, handler<S>(&Corvane::convertToShort)},
        {vorn_short, vorn_cstring, handler<char>(&Corvane::convertToShort)},
        {vorn_int, vorn_string, handler<S>(&Corvane::convertToInt)},
        {vorn_int, vorn_cstring, handler<char>(&Corvane::convertToInt)},
        {vorn_uint64, vorn_string, handler<S>(&Corvane::convertToInt64)},
        {vorn_uint64, vorn_cstring, handler<char>(&Corvane::convertToInt64)},
        {vorn_float, vorn_string, handler<S>(&Corvane::convertToFloat)},
        {vorn_float, vorn_cstring, handler<char>(&Corvane::convertToFloat)},
        {vorn_double, vorn_string, handler<S>(&Corvane::convertToDouble)},
        {vorn_double, vorn_cstring, handler<char>(&Corvane::convertToDouble)},
        {vorn_string, vorn_bool, handler<bool>(&Corvane::convertToString)},
        {vorn_string, vorn_cstring, handler<char>(&Corvane::convertToString)},
        {vorn_cstring, vorn_bool, handler<bool>(&Corvane::convertToCString)},
        {vorn_cstring, vorn_string, handler<S>(&Corvane::convertToCString)},
        {vorn_vector_int, vorn_cstring, handler<char>(&Corvane::convertToIntV)},
        {vorn_vector_int, vorn_string, handler<S>(&Corvane::convertToIntV)},
        {vorn_vector_string, vorn_string, handler<S>(&Corvane::convertToStringV)},
        {vorn_vector_string, vorn_cstring, handler<char>(&Corvane::convertToStringV)},
        {vorn_vector_short, vorn_cstring, handler<char>(&Corvane::convertToShortV)},
        {vorn_vector_short, vorn_string, handler<S>(&Corvane::convertToShortV)},
        {vorn_vector_float, vorn_cstring, handler<char>(&Corvane::convertToFloatV)},
        {vorn_vector_float, vorn_string, handler<S>(&Corvane::convertToFloatV)},
        {vorn_vector_double, vorn_cstring, handler<char>(&Corvane::convertToDoubleV)},
        {vorn_vector_double, vorn_string, handler<S>(&Corvane::convertToDoubleV)},
    };
    int n = 0;
    for (const ConverterCase& c : cases) {
        // Any handler will do: it is never called here.
        Corvane::Input input("in", handler<bool>(&Corvane::convertToString), c.target, "");
        // The library picks the converter from the input's type and the given source, and it must
        // also set converterObject.
        input.SetConverterFrom(c.source);
        std::ostringstream what;
        // The unscoped enums print as their numbers.
        what << "converter " << n++ << " (" << c.target << " from " << c.source << ")";
        expect(input.converter == c.expected && input.converterObject != 0, what.str());
    }
}

// Two real modules wired and fed through Corvane's and Input's slots.
void pinModules(const char* dir) {
    // The handles start with no library and null entry points, so every non-null value checked
    // afterwards comes from Load.
    pluginHandle counterPlugin("Counter", 0, 0, 0);
    pluginHandle displayPlugin("Display", 0, 0, 0);
    Corvane* counter = load(counterPlugin, dir, "counter");
    Corvane* display = load(displayPlugin, dir, "display");
    if (counter == 0 || display == 0) return;

    // Comparing addresses checks that GetName returns a reference to the field itself, which pins
    // both the slot and the field's offset.
    expect(&counter->GetName() == &counter->name && counter->name == "counter", "GetName");
    counter->SetPosition(7, 8);
    float x = 0, y = 0;
    counter->GetPosition(x, y);
    expect(x == 7 && y == 8 && counter->posX == 7, "SetPosition/GetPosition");
    // The flag is toggled both ways twice, so a setter that ignores its argument or a getter with
    // a fixed answer fails on one of the values.
    for (bool collapse : {true, false, true, false}) {
        counter->SetCollapsed(collapse);
        expect(counter->IsCollapsed() == collapse && counter->collapsed == collapse, "SetCollapsed/IsCollapsed");
    }
    counter->SetSize(30, 40);
    float width = 0, height = 0;
    counter->GetSize(width, height);
    expect(width == 30 && height == 40 && counter->sizeY == 40, "SetSize/GetSize");

    int step = counter->GetNumberForInput("step");
    int data = display->GetNumberForInput("data");
    expect(step == 2 && data == 0, "GetNumberForInput");
    expect(counter->GetInputs() == &counter->inputs && counter->GetOutputs() == &counter->outputs,
           "GetInputs/GetOutputs");
    expect(counter->outputs.size() == 1 && counter->outputs[0].name == "count" && counter->outputs[0].type == vorn_int,
           "Output record layout");

    // Display's data input takes a C string while the counter's output 0 is an int, so delivery
    // along this link has to go through a converter.
    display->SetSender(data, counter, 0);
    Corvane::Input& shown = (*display->GetInputs())[data];
    expect(shown.sender == counter && shown.type == vorn_cstring, "Input record layout");
    // The expected text is the sender's name followed by its output's name.
    expect(shown.GetInputString() == "counter count", "Input::GetInputString");
    expect(display->GetInputString(data) == "counter count", "Corvane::GetInputString");

    char prefix[] = "n=";
    // The prefix is set before any count arrives, because display prints it in front of each one.
    display->SetInput("prefix", prefix);
    char anything[] = "";
    // Each feed of step is expected to make the counter send its count, 0 and then 1, which
    // display then prints after the prefix.
    counter->SetInput(step, anything);
    counter->SetInput(step, anything);
    std::string out = stdoutSoFar();
    expect(out.find("n=0\nn=1\n") != std::string::npos, "delivery through the converter: " + out);

    // Each module is freed through the plug-in that made it.
    displayPlugin.delObject(display);
    counterPlugin.delObject(counter);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: interface_pin <plug-in directory> <scratch file>" << std::endl;
        return 2;
    }
    capturedFile = argv[2];
    // stdout is sent to the scratch file so that stdoutSoFar can read back what the modules print;
    // exit code 2 means bad arguments or a failed redirect, and 1 means a failed check.
    if (std::freopen(argv[2], "w", stdout) == 0) return 2;
    pinRecord();
    pinConverters();
    pinModules(argv[1]);
    pinTreeList();
    if (failures == 0) std::cerr << "interface_pin: every slot in place" << std::endl;
    return failures == 0 ? 0 : 1;
}
