/*
 * Feeds declared records to the flow as a test driver. Input handlers only collect declarations,
 * formula definitions and record lines; nothing is built until Start. Start builds a Sheet from
 * everything collected. It fills the sheet's slots from each record line and sends the sheet's
 * Tavrel, whose properties point straight at those slots. Every Sheet stays owned by the module,
 * so each record object it has sent keeps its storage until the module is destroyed.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Corvane.h"
#include "Tavrel.h"
#include "TextNumbers.h"

// Test driver of event records. Literal lines declare the properties
// ("property": "<name> <type code> [<bins> <min> <max> [<label>]]") and
// formula properties ("formula": a definition), and give one record each
// ("record": "name=value ..."; list values are comma-separated, bools 0 or
// 1). A property declared on "valueless" (same form as "property") is in
// every record without a value. Start announces one record object, then
// sends the records; a record line that begins with "@ " comes from a fresh
// record object that is not announced. Values not named in a line are zero
// or empty. After the last record an empty signal goes to "done".
class MbRecords : public Corvane {
public:
    // Port order matters: Start sends records on output index 0 and the final signal on index 1.
    explicit MbRecords(std::string& instanceName) : Corvane(nullptr, instanceName) {
        inputs.push_back(Input("property", CORVANE_HANDLER(&MbRecords::declare), vorn_string, "declaration"));
        inputs.push_back(Input("formula", CORVANE_HANDLER(&MbRecords::addFormula), vorn_string, "definition"));
        inputs.push_back(Input("record", CORVANE_HANDLER(&MbRecords::addRecord), vorn_string, "one record"));
        inputs.push_back(
            Input("valueless", CORVANE_HANDLER(&MbRecords::declareValueless), vorn_string, "declaration"));
        outputs.push_back(Output("Tavrel", vorn_tavrel, "records"));
        outputs.push_back(Output("done", vorn_any, "after the last record"));
    }

    // Only the first sheet is announced. A "@ " line switches to a new sheet, and later lines
    // without "@ " keep using that newest sheet. For example, lines "a=1", "@ a=2" and "a=3" send
    // from the first, second and second sheet. If Stop clears running, the loop ends early but
    // "done" is still sent.
    void Start() override {
        running = true;
        Sheet* sheet = newSheet();
        sheet->record.announce = true;
        SendOutput(0u, static_cast<stringstore*>(&sheet->record));
        sheet->record.announce = false;
        for (const std::string& line : records) {
            if (!running) break;
            std::istringstream words(line);
            std::string word;
            if (line.rfind("@ ", 0) == 0) {
                sheet = newSheet();
                // Consumes the "@" token so it is not taken as a property word.
                words >> word;
            }
            // Needed because assign appends to the vectors, so without it list values would pile
            // up across records; it also zeroes properties not named in the line.
            sheet->clear();
            while (words >> word) sheet->set(word);
            SendOutput(0u, static_cast<stringstore*>(&sheet->record));
            sheet->record.Reset();
        }
        SendOutput(1u, nullptr);
        running = false;
    }

    void Stop() override { running = false; }

private:
    struct Declaration {
        std::string name;
        vorn_type type;
        FlowBinning binning;
        std::string label;
        bool valueless = false;
    };

    // The storage of one property.
    struct Slot {
        vorn_type type = vorn_none;
        bool b = false;
        short s = 0;
        int i = 0;
        double d = 0;
        std::vector<short> vs;
        std::vector<int> vi;
        std::vector<float> vf;
        std::vector<double> vd;
        std::string text;

        // Returns the member matching the declared type. Every other type code, strings included,
        // falls back to the text member.
        void* pointer() {
            switch (type) {
                case vorn_bool: return &b;
                case vorn_short: return &s;
                case vorn_int: return &i;
                case vorn_double: return &d;
                case vorn_vector_short: return &vs;
                case vorn_vector_int: return &vi;
                case vorn_vector_float: return &vf;
                case vorn_vector_double: return &vd;
                default: return &text;
            }
        }
    };

    // One record object with its own storage.
    struct Sheet {
        // Slots are held through unique_ptr so their addresses, handed to the record's properties,
        // stay fixed while the vector grows.
        Tavrel record;
        std::vector<std::string> names;
        std::vector<std::unique_ptr<Slot> > slots;

        // Resets every value to its default but keeps the declared type, which pointer() needs.
        void clear() {
            for (auto& slot : slots) {
                vorn_type type = slot->type;
                *slot = Slot();
                slot->type = type;
            }
        }

        // A word without '=' uses the whole word as key with empty text, which leaves every value
        // zero. Every slot whose name matches gets the value, so duplicate names are all set.
        // Unknown names are ignored.
        void set(const std::string& word) {
            size_t equals = word.find('=');
            std::string key = word.substr(0, equals);
            std::string text = equals == std::string::npos ? "" : word.substr(equals + 1);
            for (size_t k = 0; k < names.size(); ++k)
                if (names[k] == key) assign(*slots[k], text);
        }

        // Fills every representation whatever the slot's type, so pointer() can expose any of
        // them. For example, "3,4" gives b true, s, i and d from 3, text "3,4", and each vector
        // holds 3 then 4. Empty text gives no numbers, so the scalars come from 0.
        static void assign(Slot& slot, const std::string& text) {
            std::vector<double> numbers;
            std::istringstream list(text);
            std::string item;
            while (std::getline(list, item, ',')) numbers.push_back(vorn::parseDouble(item.c_str()));
            double first = numbers.empty() ? 0 : numbers[0];
            slot.b = first != 0;
            slot.s = vorn::numericCast<short>(first);
            slot.i = vorn::numericCast<int>(first);
            slot.d = first;
            slot.text = text;
            for (double n : numbers) {
                slot.vs.push_back(vorn::numericCast<short>(n));
                slot.vi.push_back(vorn::numericCast<int>(n));
                slot.vf.push_back(static_cast<float>(n));
                slot.vd.push_back(n);
            }
        }
    };

    void declare(void* value) {
        std::istringstream words(*static_cast<std::string*>(value));
        Declaration d;
        int type = 0;
        words >> d.name >> type >> d.binning.bins >> d.binning.min >> d.binning.max;
        d.type = static_cast<vorn_type>(type);
        // The label is the rest of the line after blanks, inner spaces included. Bins, limits and
        // label may be left off.
        std::getline(words >> std::ws, d.label);
        declarations.push_back(d);
    }

    void declareValueless(void* value) {
        declare(value);
        // Safe to use back() because declare always appends exactly one declaration.
        declarations.back().valueless = true;
    }

    void addFormula(void* value) { formulas.push_back(*static_cast<std::string*>(value)); }
    void addRecord(void* value) { records.push_back(*static_cast<std::string*>(value)); }

    // A sheet takes the declarations and formulas present when it is made, so lines declared after
    // Start has built it do not reach it. Valueless properties get a null value pointer. Formulas
    // are parsed only after all properties exist, and binnings are set only when there is at least
    // one formula.
    Sheet* newSheet() {
        sheets.emplace_back(new Sheet);
        Sheet& sheet = *sheets.back();
        for (const Declaration& d : declarations) {
            sheet.slots.emplace_back(new Slot);
            sheet.slots.back()->type = d.type;
            sheet.names.push_back(d.name);
            FlowProperty& property = sheet.record[d.name];
            property = FlowProperty(d.type, d.binning, d.valueless ? nullptr : sheet.slots.back()->pointer());
            property.label = d.label;
        }
        for (const std::string& definition : formulas) sheet.record.ParseFormula(definition);
        if (!formulas.empty()) sheet.record.SetBinnings();
        return &sheet;
    }

    std::vector<Declaration> declarations;
    std::vector<std::string> formulas;
    std::vector<std::string> records;
    // Sheets are never removed, so every record object already sent stays valid.
    std::vector<std::unique_ptr<Sheet> > sheets;
};

CORVANE_MODULE(MbRecords)
