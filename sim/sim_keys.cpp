/*
 * Collects the simulator's unlock codes from layered text sources and turns them into checked,
 * fixed-size values. LoadKeySettings turns the key file, if the environment names one, into a
 * second lookup, asks the two in turn and falls back to the built-in text. The parsers then accept
 * or refuse each result. The first bad setting ends the load with a KeyError, so a caller gets a
 * complete KeySettings or none.
 */
#include "sim/sim_keys.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/sim_keys_defaults.h"

namespace vk6sim {

namespace {

std::string Trim(const std::string& s) {
    // The range [b, e) is half-open, so all-blank text ends with b == e and gives an empty string.
    // The casts are needed because std::isspace is undefined for negative char values.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

EnvLookup ProcessEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::optional<IdCode> ParseIdCode(const std::string& text) {
    IdCode code{};
    // Length alone picks the form: 16 hexadecimal digits are taken as 16 raw characters, not as 8
    // bytes.
    if (text.size() == 16) {
        for (size_t i = 0; i < 16; ++i) code[i] = static_cast<uint8_t>(text[i]);
        return code;
    }
    if (text.size() == 32) {
        for (size_t i = 0; i < 16; ++i) {
            const int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // High digit first: "4A" gives 4 * 16 + 10 = 74.
            code[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return code;
    }
    return std::nullopt;
}

bool IsProgramModeCode(const std::string& text) {
    if (text.size() != 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::function<std::optional<std::string>(const char*)> ParseKeyFile(const std::string& text,
                                                                    const std::string& fileName) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Trim(line);
        // Trim has also removed the '\r' that getline leaves from a CRLF file. A '#' further along
        // the line is part of the value.
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            throw KeyError(fileName + ":" + std::to_string(number) + ": expected NAME=VALUE");
        // Splits at the first '=', so "A = b=c" stores "b=c" under "A". A repeated name keeps its
        // last value.
        values[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
    // Captures the map by value, because the returned lookup outlives this call.
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

KeySettings LoadKeySettings(const EnvLookup& env) {
    EnvLookup file = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    // Only env is asked for the path, so a VK6_KEYS_FILE entry inside the file has no effect. An
    // empty path counts as none.
    if (auto path = env("VK6_KEYS_FILE"); path && !path->empty()) {
        std::ifstream in(*path, std::ios::binary);
        if (!in) throw KeyError("VK6_KEYS_FILE: cannot read the key file");
        std::stringstream ss;
        ss << in.rdbuf();
        file = ParseKeyFile(ss.str(), "VK6_KEYS_FILE");
    }
    auto lookup = [&](const char* name, const char* fallback) {
        // Only an absent name falls through to the next source. One that is set but empty wins
        // here and is then refused by the checks below.
        if (auto v = env(name)) return *v;
        if (auto v = file(name)) return *v;
        return std::string(fallback);
    };
    KeySettings keys;
    keys.programModeCode = lookup("VK6_PROGRAM_MODE_CODE", defaults::kProgramModeCode);
    if (!IsProgramModeCode(keys.programModeCode))
        throw KeyError("VK6_PROGRAM_MODE_CODE: must be exactly 9 decimal digits");
    struct IdEntry {
        const char* name;
        const char* fallback;
        IdCode* out;
    };
    const IdEntry ids[] = {{"VK6_PRIMARY_ID_CODE", defaults::kPrimaryIdCode, &keys.primaryId},
                           {"VK6_ALTERNATE_ID_CODE", defaults::kAlternateIdCode, &keys.alternateId},
                           {"VK6_DIAGNOSTIC_ID_CODE", defaults::kDiagnosticIdCode, &keys.diagnosticId}};
    for (const auto& e : ids) {
        auto code = ParseIdCode(lookup(e.name, e.fallback));
        if (!code) throw KeyError(std::string(e.name) + ": must be 16 characters or 32 hexadecimal digits");
        *e.out = *code;
    }
    return keys;
}

}  // namespace vk6sim
