/*
 * Turns the text of a script into a list of commands, one for each line that holds more than
 * blanks or a comment. ParseScript cuts the text into lines, Tokenize splits a line into tokens,
 * and a LineParser made for that line checks them and fills a ScriptCommand. Errors are gathered
 * over the whole text, so one run can report many bad lines, and a script is returned only if
 * there are none.
 */
#include "engine/script/Script.h"

#include <fmt/core.h>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// The quoted flag is kept because quotes matter later: Numbers refuses a quoted token, and Rest
// drops the quotes only when one quoted token is all that is left.
struct Token {
    std::string text;
    std::size_t start = 0;  // offset in the line
    bool quoted = false;
};

// '\r' counts as blank so that lines ending in CR LF parse like those ending in LF.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into tokens; a "#" that starts a token outside quotes ends the line.
Status Tokenize(std::string_view line, std::vector<Token>& out, std::size_t& end) {
    // The caller reuses one vector for all lines.
    out.clear();
    std::size_t i = 0;
    // Marks where the command's text stops: before a comment and, after the loop, before trailing
    // blanks. For "tap ok  # go" it becomes 8, then 6.
    end = line.size();
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        if (line[i] == '#') {
            end = i;
            break;
        }
        Token t;
        t.start = i;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only a quote and a backslash can be escaped; a backslash before anything else
                // stays in the text along with the character after it.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                    continue;
                }
                t.text += c;
            }
            if (!closed) return Status::Error("unterminated quoted text");
            // Refuses "a"b, which would otherwise read as two tokens; a comment may follow the
            // closing quote directly.
            if (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
                return Status::Error("quoted text must be followed by a space");
        } else {
            while (i < line.size() && !IsBlank(line[i])) t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    while (end > 0 && IsBlank(line[end - 1])) --end;
    return {};
}

// Takes the whole string or nothing: 12px fails because p stops before e, and inf and nan fail the
// isfinite test.
bool ParseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars does not accept a leading plus.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

// A dump's label names its picture: letters, digits, '-' and '_' only.
bool IsLabel(const std::string& s) {
    // An empty string passes, which lets dump stand without a label.
    for (const char ch : s) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        if (!ok) return false;
    }
    return true;
}

// Text that is not a number and values too big for int are reported through ec; -1 parses but
// fails the last test.
bool ParseCount(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// Parses one tokenized line. It keeps a view of the line and a reference to the tokens, so it must
// not outlive either; ParseScript uses it as a temporary.
class LineParser {
public:
    LineParser(std::string_view line, std::vector<Token>& tokens, std::size_t end)
        : line_(line), t_(tokens), end_(end) {}

    // Expects at least one token. Fields are filled as the checks go, so after an error the
    // command may be half set and the caller must discard it. Several verbs tell their forms apart
    // by token count, so a name with spaces needs quotes.
    Status Parse(ScriptCommand& c) {
        const std::string& verb = t_[0].text;
        if (verb == "tap") {
            // tap "Play now" has two tokens and is a name; tap Play now has three and fails as
            // coordinates.
            if (t_.size() == 3) {
                c.action = ScriptAction::TapPoint;
                return Numbers(1, {&c.from.x, &c.from.y}, "tap X Y: X and Y must be numbers");
            }
            if (t_.size() != 2) return Fail("expected tap NAME or tap X Y");
            c.action = ScriptAction::TapName;
            c.name = t_[1].text;
            return Name(c.name);
        }
        if (verb == "drag") {
            c.action = ScriptAction::Drag;
            float number = 0.f;
            // Five tokens are the name form only if the second is not a number, so drag 10 20 30
            // 0.5, with one value left out, gets the usage message instead of naming an object 10.
            if (t_.size() == 5 && !ParseNumber(t_[1].text, number)) {  // from an object, by DX DY
                c.name = t_[1].text;
                if (Status s = Name(c.name); !s) return s;
                if (Status s =
                        Numbers(2, {&c.to.x, &c.to.y, &c.seconds},
                                "drag NAME DX DY SECONDS: DX, DY and SECONDS must be numbers");
                    !s)
                    return s;
                return Duration(c.seconds);
            }
            if (t_.size() != 6)
                return Fail("expected drag X1 Y1 X2 Y2 SECONDS or drag NAME DX DY SECONDS");
            if (Status s = Numbers(1, {&c.from.x, &c.from.y, &c.to.x, &c.to.y, &c.seconds},
                                   "drag X1 Y1 X2 Y2 SECONDS: all five must be numbers");
                !s)
                return s;
            return Duration(c.seconds);
        }
        if (verb == "pinch") {
            c.action = ScriptAction::Pinch;
            if (t_.size() == 4) {  // around an object's centre
                c.name = t_[1].text;
                if (Status s = Name(c.name); !s) return s;
                if (Status s = Numbers(2, {&c.factor, &c.seconds},
                                       "pinch NAME FACTOR SECONDS: FACTOR and SECONDS must be "
                                       "numbers");
                    !s)
                    return s;
            } else if (t_.size() != 5) {
                return Fail("expected pinch X Y FACTOR SECONDS or pinch NAME FACTOR SECONDS");
            } else if (Status s = Numbers(1, {&c.from.x, &c.from.y, &c.factor, &c.seconds},
                                          "pinch X Y FACTOR SECONDS: all four must be numbers");
                       !s) {
                return s;
            }
            // Both forms join here, so one check covers them.
            if (c.factor <= 0.f) return Fail("pinch: FACTOR must be more than 0");
            return Duration(c.seconds);
        }
        if (verb == "type") {
            c.action = ScriptAction::Type;
            if (t_.size() < 2) return Fail("expected type TEXT or type NAME TEXT");
            // A single token after the verb is the text, with no name; type Hello World instead
            // gives the name Hello and the text World.
            if (t_.size() == 2) {
                c.text = t_[1].text;
                return {};
            }
            c.name = t_[1].text;
            c.text = Rest(2);
            return Name(c.name);
        }
        if (verb == "clear") {
            c.action = ScriptAction::Clear;
            if (t_.size() != 2) return Fail("expected clear NAME");
            c.name = t_[1].text;
            return Name(c.name);
        }
        if (verb == "location") {
            c.action = ScriptAction::Location;
            if (t_.size() == 2 && t_[1].text == "off") {
                c.off = true;
                return {};
            }
            if (t_.size() != 3) return Fail("expected location LAT LON or location off");
            if (Status s =
                    Numbers(1, {&c.from.x, &c.from.y}, "location LAT LON: both must be numbers");
                !s)
                return s;
            // from.x carries the latitude and from.y the longitude; the limits themselves pass.
            if (std::fabs(c.from.x) > 90.f || std::fabs(c.from.y) > 180.f)
                return Fail("location: latitude -90..90, longitude -180..180");
            return {};
        }
        if (verb == "camera") {
            c.action = ScriptAction::Camera;
            if (t_.size() != 2) return Fail("expected camera SHOT");
            c.name = t_[1].text;
            return {};
        }
        if (verb == "key") {
            c.action = ScriptAction::KeyBack;
            if (t_.size() != 2 || t_[1].text != "back") return Fail("expected key back");
            return {};
        }
        if (verb == "wait") {
            c.action = ScriptAction::Wait;
            if (t_.size() != 2) return Fail("expected wait SECONDS");
            if (Status s = Numbers(1, {&c.seconds}, "wait SECONDS: SECONDS must be a number"); !s)
                return s;
            return Duration(c.seconds);
        }
        if (verb == "frames") {
            c.action = ScriptAction::Frames;
            if (t_.size() != 2 || !ParseCount(t_[1].text, c.frames))
                return Fail("expected frames N, N a whole number of 0 or more");
            return {};
        }
        if (verb == "until") {
            if ((t_.size() != 3 && t_.size() != 4) ||
                (t_[1].text != "visible" && t_[1].text != "hidden"))
                return Fail("expected until visible|hidden NAME [TIMEOUT]");
            c.action =
                t_[1].text == "visible" ? ScriptAction::UntilVisible : ScriptAction::UntilHidden;
            c.name = t_[2].text;
            // Set first, so a line without a fourth token keeps the default.
            c.seconds = kDefaultUntilTimeout;
            if (t_.size() == 4) {
                if (Status s =
                        Numbers(3, {&c.seconds}, "until NAME TIMEOUT: TIMEOUT must be a number");
                    !s)
                    return s;
                if (Status s = Duration(c.seconds); !s) return s;
            }
            return Name(c.name);
        }
        if (verb == "expect") {
            if (t_.size() < 3)
                return Fail(
                    "expected expect visible|hidden NAME, expect text TEXT or expect log TEXT");
            const std::string& what = t_[1].text;
            if (what == "visible" || what == "hidden") {
                c.action =
                    what == "visible" ? ScriptAction::ExpectVisible : ScriptAction::ExpectHidden;
                // A name is exactly one token, unlike the text forms below, which take the rest of
                // the line.
                if (t_.size() != 3) return Fail("expected expect " + what + " NAME");
                c.name = t_[2].text;
                return Name(c.name);
            }
            if (what == "text" || what == "log") {
                c.action = what == "text" ? ScriptAction::ExpectText : ScriptAction::ExpectLog;
                c.text = Rest(2);
                // expect text "" has three tokens and passes the count test above, so the empty
                // text is caught here.
                if (c.text.empty()) return Fail("expect " + what + ": the text is empty");
                return {};
            }
            return Fail("expect what? (visible, hidden, text or log; got '" + what + "')");
        }
        if (verb == "dump") {
            c.action = ScriptAction::Dump;
            if (t_.size() > 2) return Fail("expected dump or dump LABEL");
            if (t_.size() == 2) c.name = t_[1].text;
            if (!IsLabel(c.name))
                return Fail("dump LABEL: the label is letters, digits, '-' and '_'");
            return {};
        }
        if (verb == "shot") {
            c.action = ScriptAction::Shot;
            if (t_.size() != 2 || t_[1].text.empty()) return Fail("expected shot FILE.png");
            c.text = t_[1].text;
            return {};
        }
        if (verb == "quit") {
            c.action = ScriptAction::Quit;
            if (t_.size() != 1) return Fail(verb + " takes nothing after it");
            return {};
        }
        return Fail("unknown command '" + verb + "'");
    }

private:
    static Status Fail(std::string message) { return Status::Error(std::move(message)); }
    static Status Name(const std::string& name) {
        if (name.empty()) return Fail("the name is empty");
        return {};
    }
    static Status Duration(float seconds) {
        // Zero is allowed. NaN would slip through this comparison, but ParseNumber has already
        // refused it.
        if (seconds < 0.f) return Fail("a duration cannot be negative");
        return {};
    }
    // Reads consecutive tokens from `first`, one for each pointer. A missing token, a quoted one
    // and a bad number all give the same message, and earlier outputs may already be written by
    // then. Extra tokens are not noticed, so callers check the count.
    Status Numbers(std::size_t first, std::initializer_list<float*> outs,
                   const char* message) const {
        std::size_t i = first;
        for (float* o : outs) {
            if (i >= t_.size() || t_[i].quoted || !ParseNumber(t_[i].text, *o))
                return Fail(message);
            ++i;
        }
        return {};
    }
    // The text from token `from` to the end of the line: one quoted token is taken as it
    // is, anything else as written.
    std::string Rest(std::size_t from) const {
        // type box "a b" yields a b without the quotes; expect text "Hi" now keeps its quotes and
        // spacing, since it is cut from the line itself.
        if (from >= t_.size()) return {};
        if (t_.size() == from + 1 && t_[from].quoted) return t_[from].text;
        return std::string(line_.substr(t_[from].start, end_ - t_[from].start));
    }

    std::string_view line_;
    std::vector<Token>& t_;
    std::size_t end_;
};

}  // namespace

Result<Script> ParseScript(std::string_view text, const std::string& fileName) {
    Script script;
    script.fileName = fileName;
    std::string errors;
    int errorCount = 0;
    constexpr int kMaxReported = 50;
    // Counts every error but keeps the text of the first 50 only; with 53 errors the list ends in
    // "3 more errors".
    auto report = [&](int line, const std::string& why) {
        if (++errorCount <= kMaxReported) errors += fmt::format("{}:{}: {}\n", fileName, line, why);
    };
    std::vector<Token> tokens;
    int number = 0;
    // With <=, an empty text or the end after a final newline counts as one more blank line. On
    // the last line nl is text.size(), so pos moves past the end and the loop stops.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++number;
        std::size_t end = 0;
        if (Status tokenized = Tokenize(line, tokens, end); !tokenized) {
            report(number, tokenized.error());
            continue;
        }
        // Blank and comment lines have already been counted in `number`, so messages match the
        // file's lines, and Parse never gets an empty token list.
        if (tokens.empty()) continue;
        ScriptCommand c;
        c.line = number;
        // The command as written, without its indent, trailing blanks and comment.
        c.source = std::string(line.substr(tokens[0].start, end - tokens[0].start));
        if (Status parsed = LineParser(line, tokens, end).Parse(c); !parsed) {
            report(number, parsed.error());
            continue;
        }
        script.commands.push_back(std::move(c));
    }
    if (errorCount > kMaxReported)
        errors += fmt::format("{}: {} more errors\n", fileName, errorCount - kMaxReported);
    if (errorCount > 0) return Status::Error(std::move(errors));
    return script;
}

Result<Script> LoadScriptFile(const std::string& path) {
    // Binary mode leaves line ends as they are, since IsBlank deals with '\r'. An empty file gives
    // a script with no commands.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::Error(path + ": cannot read the script\n");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path);
}

}  // namespace engine
