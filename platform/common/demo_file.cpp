/*
 * Turns the text form of a demo into a Demo and back. read cuts the text into lines, gives the
 * first to readHeader and the others to readLine, which picks a reader by the line's first word.
 * These readers return an empty string for a good line or the reason for a bad one, and the first
 * reason ends the reading. Reading carries what one line must know of those before it, so the
 * screen comes before the passes, the passes run on without a gap, and the end line confirms their
 * number. write produces the same form, and one key table gives both directions their names and
 * order.
 */
#include "platform/common/demo_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/fault_injection.h"
#include "platform/win32.h"

namespace demo_file {

namespace {

const char header[] = "tarnive-demo";
const int version = 1;

// The position in this table is the key's rank: readKeys demands rising ranks, and its message
// spells out the same order, so a change here must be made there too. The entries must fill
// maxKeys, or keyOfName would compare against a null name.
const struct {
    const char* name;
    int virtualKey;
} keys[maxKeys] = {{"ESC", VK_ESCAPE}, {"F1", VK_F1}, {"F2", VK_F2}, {"F3", VK_F3},           {"F4", VK_F4},
                   {"F5", VK_F5},      {"M", 'M'},    {"LBUTTON", VK_LBUTTON}, {"RBUTTON", VK_RBUTTON}};

// A whole decimal number filling the text, within [low, high]: digits with an optional leading
// minus, no plus sign, space or leading zero that would make two spellings of one number.
bool readNumber(const std::string& text, long low, long high, int* value) {
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    // Refuses an empty text, a lone minus and a leading zero: "0" passes, "07" does not. At most
    // 11 digits reach strtoll, which a long long holds with room to spare.
    if (first >= text.size() || text.size() - first > 11 || (text[first] == '0' && text.size() > first + 1)) {
        return false;
    }
    // strtoll alone would skip leading spaces, take a plus sign and stop quietly at the first
    // other character, so each character is checked beforehand.
    for (size_t index = first; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return false;
        }
    }
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    // The last condition refuses "-0", a second spelling of 0.
    if (errno != 0 || parsed < low || parsed > high || (first == 1 && parsed == 0)) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// "A<separator>B", two numbers within their ranges.
bool readPair(const std::string& text, char separator, long low, long high, int* a, int* b) {
    // The split is at the first separator, so "800x600x2" fails: its second part, "600x2", is not
    // a number. The first value may already be stored when the second one fails.
    const size_t at = text.find(separator);
    return at != std::string::npos && readNumber(text.substr(0, at), low, high, a) &&
           readNumber(text.substr(at + 1), low, high, b);
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        // With no space left, find returns npos, which min turns into the end of the line. Spaces
        // in a row give no empty words.
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

// What the reader knows between lines.
struct Reading {
    Demo* demo;
    bool haveScreen = false;
    bool ended = false;
    // The pass at which the next pass line must start: 5 after "pass 1-4". One less is the number
    // of passes read so far.
    int nextPass = 1;
};

std::string readHeader(const std::string& line) {
    const std::string prefix = std::string(header) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return "not a demo file (the first line must be \"tarnive-demo 1\")";
    }
    int number = 0;
    if (!readNumber(line.substr(prefix.size()), 1, INT_MAX, &number)) {
        return "no version number after \"tarnive-demo\"";
    }
    // readNumber has refused anything below 1, so while version is 1 a different number can only
    // be a higher one.
    if (number != version) {
        return "version " + std::to_string(number) + " is newer than this program reads (1)";
    }
    return std::string();
}

std::string readScreen(const std::vector<std::string>& words, Reading* reading) {
    if (reading->haveScreen) {
        return "a second screen line";
    }
    if (!reading->demo->runs.empty()) {
        return "the screen line must come before the passes";
    }
    if (words.size() != 2 ||
        !readPair(words[1], 'x', 1, maxScreenSide, &reading->demo->screenWidth, &reading->demo->screenHeight)) {
        return "the screen must be WIDTHxHEIGHT, 1 to 65535 a side";
    }
    reading->haveScreen = true;
    return std::string();
}

std::string readPassRange(const std::string& text, Reading* reading, PassRun* run) {
    const size_t dash = text.find('-');
    const bool single = dash == std::string::npos;
    // For a single pass dash is npos, and substr then yields the whole text. A text such as "-3"
    // leaves nothing before the dash and is refused.
    if (!readNumber(text.substr(0, dash), 1, lastPass, &run->firstPass) ||
        (!single && !readNumber(text.substr(dash + 1), 1, lastPass, &run->lastPass))) {
        return "passes must be P or P-Q, 1 to " + std::to_string(lastPass);
    }
    if (single) {
        run->lastPass = run->firstPass;
    }
    if (run->lastPass < run->firstPass) {
        return "pass " + std::to_string(run->lastPass) + " comes before pass " + std::to_string(run->firstPass);
    }
    // After "pass 1-4", both "pass 6" and "pass 4-8" are refused. Runs therefore lie in rising
    // order without gaps or overlaps, which the binary search in runOfPass needs.
    if (run->firstPass != reading->nextPass) {
        return "pass " + std::to_string(run->firstPass) + " where pass " + std::to_string(reading->nextPass) +
               " was due";
    }
    return std::string();
}

std::string readKeys(const std::string& text, PassRun* run) {
    size_t at = 0;
    // The comparison includes the end of the text so that a trailing plus is caught: in "ESC+" the
    // second round starts at 4, the size, and finds an empty name, which is no key.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('+', at), text.size());
        const std::string name = text.substr(at, end - at);
        const int virtualKey = keyOfName(name);
        if (virtualKey == 0) {
            return "no key \"" + name + "\"";
        }
        // Strictly rising ranks rule out a key named twice and give each set of keys one spelling,
        // so that sameAnswers can compare the lists directly.
        if (!run->keysDown.empty() && keyOrder(virtualKey) <= keyOrder(run->keysDown.back())) {
            return "keys must be named once each, in the order ESC F1 F2 F3 F4 F5 M LBUTTON RBUTTON";
        }
        run->keysDown.push_back(virtualKey);
        at = end + 1;
    }
    return std::string();
}

// The words after the pass range: each field at most once, in the order pointer, keys, window.
std::string readPassFields(const std::vector<std::string>& words, PassRun* run) {
    // Words 0 and 1 are "pass" and the range, already read.
    size_t at = 2;
    int field = 0;
    while (at < words.size()) {
        const std::string& name = words[at];
        const int order = name == "pointer" ? 1 : name == "keys" ? 2 : name == "window" ? 3 : 0;
        if (order == 0) {
            return "no field \"" + name + "\" (pointer, keys, window)";
        }
        if (order <= field) {
            return "the fields must come once each, in the order pointer, keys, window";
        }
        field = order;
        // A window takes two words, position and size; the other fields take one. For "pass 1
        // window 0,0", at is 2 and needed 2, so the last value would be word 4 of a line with four
        // words, and the value is missing.
        const size_t needed = order == 3 ? 2 : 1;
        if (at + needed >= words.size()) {
            return name + ": missing value";
        }
        if (order == 1 && !readPair(words[at + 1], ',', INT_MIN, INT_MAX, &run->pointerX, &run->pointerY)) {
            return "the pointer must be X,Y";
        }
        // Set after the values have been read, and kept when later fields come round the loop.
        run->pointerKnown = run->pointerKnown || order == 1;
        if (order == 2) {
            const std::string reason = readKeys(words[at + 1], run);
            if (!reason.empty()) {
                return reason;
            }
        }
        if (order == 3 && (!readPair(words[at + 1], ',', INT_MIN, INT_MAX, &run->windowLeft, &run->windowTop) ||
                           !readPair(words[at + 2], 'x', 0, maxScreenSide, &run->windowWidth, &run->windowHeight))) {
            return "the window must be LEFT,TOP WIDTHxHEIGHT, 0 to 65535 a side";
        }
        run->placed = run->placed || order == 3;
        at += needed + 1;
    }
    return std::string();
}

std::string readPass(const std::vector<std::string>& words, Reading* reading) {
    if (!reading->haveScreen) {
        return "a pass before the screen line";
    }
    if (words.size() < 2) {
        return "pass: missing passes";
    }
    PassRun run;
    std::string reason = readPassRange(words[1], reading, &run);
    if (reason.empty()) {
        reason = readPassFields(words, &run);
    }
    // A run joins the demo, and the due pass moves on, after the whole line has been accepted.
    if (reason.empty()) {
        reading->nextPass = run.lastPass + 1;
        reading->demo->runs.push_back(run);
    }
    return reason;
}

// Failures are tied to no place among the other lines: one may stand before the screen line or
// between passes, as long as it comes before the end line.
std::string readFail(const std::vector<std::string>& words, Reading* reading) {
    Failure failure;
    if (words.size() != 2 || !fault_injection::readWritten(words[1].c_str(), &failure.operation, &failure.nthCall)) {
        return "a failure must be OP@K: a platform operation and a call number from 1";
    }
    reading->demo->failures.push_back(failure);
    return std::string();
}

std::string readEnd(const std::vector<std::string>& words, Reading* reading) {
    int passes = 0;
    if (words.size() != 2 || !readNumber(words[1], 1, lastPass, &passes)) {
        return "the end must be \"end N\", N passes from 1";
    }
    // The count guards against lost pass lines. As it must be at least 1, a demo without passes
    // cannot end properly.
    if (passes != reading->nextPass - 1) {
        return "the end says " + std::to_string(passes) + " passes, the lines give " +
               std::to_string(reading->nextPass - 1);
    }
    reading->demo->passes = passes;
    reading->ended = true;
    return std::string();
}

std::string readLine(const std::string& line, Reading* reading) {
    // Blank lines and comments are allowed even after the end line, but not as the first line,
    // which goes to readHeader.
    if (line.empty() || line[0] == '#') {
        return std::string();
    }
    if (reading->ended) {
        return "a line after the end line";
    }
    const std::vector<std::string> words = wordsOf(line);
    // A line of spaces alone has no words; its empty keyword falls through to the last message.
    const std::string keyword = words.empty() ? std::string() : words[0];
    if (keyword == "screen") {
        return readScreen(words, reading);
    }
    if (keyword == "pass") {
        return readPass(words, reading);
    }
    if (keyword == "fail") {
        return readFail(words, reading);
    }
    if (keyword == "end") {
        return readEnd(words, reading);
    }
    return "no line \"" + keyword + "\" (screen, pass, fail, end)";
}

// A byte no line of a demo has: controls (a tab included), and bytes past ASCII.
bool badByte(char byte) {
    // A carriage return is a control too, so a file with CRLF line ends is refused at its first
    // line.
    const unsigned char value = static_cast<unsigned char>(byte);
    return value < 0x20 || value > 0x7e;
}

std::string numbered(int line, const std::string& reason) { return "line " + std::to_string(line) + ": " + reason; }

}  // namespace

// The text needs no terminating null. On failure the demo holds whatever was read before the
// fault, so callers must use it only when the result is true.
bool read(const char* text, size_t size, Demo* demo, std::string* reason) {
    *demo = Demo{};
    Reading reading;
    reading.demo = demo;
    size_t at = 0;
    int lineNumber = 0;
    while (at < size) {
        // A last line without a newline counts as a line, while a newline at the very end starts
        // no further one.
        const char* newline = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        const size_t end = newline != nullptr ? static_cast<size_t>(newline - text) : size;
        const std::string line(text + at, end - at);
        ++lineNumber;
        at = end + 1;
        const auto bad = std::find_if(line.begin(), line.end(), badByte);
        // Bytes are checked before anything is parsed, comments included. The cast prints the byte
        // as 0 to 255: 0xE9 gives 233, not a negative number.
        std::string why = bad != line.end() ? "a byte that no demo line has (" + std::to_string(static_cast<unsigned char>(*bad)) + ")"
                          : lineNumber == 1 ? readHeader(line)
                                            : readLine(line, &reading);
        if (!why.empty()) {
            *reason = numbered(lineNumber, why);
            return false;
        }
    }
    if (lineNumber == 0) {
        *reason = numbered(1, "empty file, not a demo");
        return false;
    }
    // The reported line is where the end line was due: the one after the last if the text ends in
    // a newline, otherwise the last line itself, which may be cut off.
    if (!reading.ended) {
        *reason = numbered(lineNumber + (size > 0 && text[size - 1] == '\n' ? 1 : 0),
                           "no end line: the file is cut short");
        return false;
    }
    return true;
}

bool readFile(const char* path, Demo* demo, std::string* reason) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    // The error is taken before fclose, which may change errno; EIO stands in when the stream
    // failed without setting it.
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) {
        *reason = std::strerror(error);
        return false;
    }
    return read(text.data(), text.size(), demo, reason);
}

// Checks nothing: read takes the result back only if the demo keeps the reader's rules. Each held
// key must be in the table, as keyName gives null for others and a string cannot be built from
// that. Failures come after the passes, wherever they stood in a file read earlier.
std::string write(const Demo& demo) {
    std::string text = std::string(header) + " " + std::to_string(version) + "\n";
    text += "screen " + std::to_string(demo.screenWidth) + "x" + std::to_string(demo.screenHeight) + "\n";
    for (const PassRun& run : demo.runs) {
        text += "pass " + std::to_string(run.firstPass);
        text += run.lastPass != run.firstPass ? "-" + std::to_string(run.lastPass) : std::string();
        if (run.pointerKnown) {
            text += " pointer " + std::to_string(run.pointerX) + "," + std::to_string(run.pointerY);
        }
        for (size_t index = 0; index < run.keysDown.size(); ++index) {
            text += (index == 0 ? " keys " : "+") + std::string(keyName(run.keysDown[index]));
        }
        if (run.placed) {
            text += " window " + std::to_string(run.windowLeft) + "," + std::to_string(run.windowTop) + " " +
                    std::to_string(run.windowWidth) + "x" + std::to_string(run.windowHeight);
        }
        text += "\n";
    }
    for (const Failure& failure : demo.failures) {
        text += "fail " + failure.operation + "@" + std::to_string(failure.nthCall) + "\n";
    }
    text += "end " + std::to_string(demo.passes) + "\n";
    return text;
}

// An unknown key ranks as maxKeys, behind all known ones.
int keyOrder(int virtualKey) {
    for (int index = 0; index < maxKeys; ++index) {
        if (keys[index].virtualKey == virtualKey) {
            return index;
        }
    }
    return maxKeys;
}

const char* keyName(int virtualKey) {
    const int order = keyOrder(virtualKey);
    return order < maxKeys ? keys[order].name : nullptr;
}

// The order must lie in 0 to maxKeys - 1; it is not checked here.
const char* keyNameAt(int order) { return keys[order].name; }

// Names match with regard to case. 0 can mean "no such key" because no key in the table has that
// code.
int keyOfName(const std::string& name) {
    for (const auto& key : keys) {
        if (name == key.name) {
            return key.virtualKey;
        }
    }
    return 0;
}

// Compares what the passes saw, not which passes they were. A pointer or window that neither run
// has recorded is left out, so leftover values in those fields make no difference.
bool sameAnswers(const PassRun& a, const PassRun& b) {
    const bool samePointer = a.pointerKnown == b.pointerKnown &&
                             (!a.pointerKnown || (a.pointerX == b.pointerX && a.pointerY == b.pointerY));
    const bool samePlace = a.placed == b.placed &&
                           (!a.placed || (a.windowLeft == b.windowLeft && a.windowTop == b.windowTop &&
                                          a.windowWidth == b.windowWidth && a.windowHeight == b.windowHeight));
    return samePointer && samePlace && a.keysDown == b.keysDown;
}

const PassRun* runOfPass(const Demo& demo, int pass) {
    // Finds the first run starting after the pass, so the one before it is the only candidate.
    // With runs 1-4 and 5-9, pass 6 gives 5-9; pass 12 gives the same candidate but lies past its
    // end, so the result is null, as it is for pass 0. The pointer refers into demo.runs and lasts
    // until that vector changes.
    const auto after = std::upper_bound(demo.runs.begin(), demo.runs.end(), pass,
                                        [](int value, const PassRun& run) { return value < run.firstPass; });
    if (after == demo.runs.begin()) {
        return nullptr;
    }
    const PassRun& run = *(after - 1);
    return pass <= run.lastPass ? &run : nullptr;
}

}  // namespace demo_file
