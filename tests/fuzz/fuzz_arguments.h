// Shared by the option-parser fuzz targets: fuzz input as a command line, and the checks that
// every parser of ours must pass whatever the command line.
#pragma once

#include "core/printable_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// A fault the fuzzer reports: libFuzzer saves the input that led here.
inline void require(bool condition) {
    if (!condition)
        std::abort();
}

// The input's bytes split at zero bytes into arguments after the program's name: none for no
// bytes, at most 24 (later zero bytes are dropped).
class ArgumentList {
  public:
    ArgumentList(const char* program, const uint8_t* data, size_t size) {
        texts_.emplace_back(program);
        if (size != 0)
            texts_.emplace_back();
        for (size_t at = 0; at < size; ++at) {
            if (data[at] != 0)
                texts_.back().push_back(static_cast<char>(data[at]));
            else if (texts_.size() < max_arguments)
                texts_.emplace_back();
        }
        for (const std::string& text : texts_)
            pointers_.push_back(text.c_str());
        pointers_.push_back(nullptr);
        kept_ = pointers_;
    }
    int count() const { return static_cast<int>(texts_.size()); }
    const char* const* argv() const { return pointers_.data(); }
    const std::string& text(int index) const { return texts_[static_cast<size_t>(index)]; }
    // The parser must leave the caller's array and strings as they were.
    void require_unchanged() const {
        require(pointers_ == kept_);
        for (size_t i = 0; i < texts_.size(); ++i)
            require(pointers_[i] == texts_[i].c_str() && std::string(pointers_[i]) == texts_[i]);
    }

  private:
    static constexpr size_t max_arguments = 25;
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
    std::vector<const char*> kept_;
};

struct KnownOption {
    const char* name;
    int id; // names with the same id are the same option
    bool takes_value;
};

// How many arguments the option spelled by `argument` (without its dashes, up to any "=") uses,
// 1 or 2, following getopt's rules: an exact name or, where `prefixes` are taken, a prefix of
// names that all mean the same option. 0 when no known option is spelled so.
template <size_t count>
int option_arguments(const std::string& spelled, const KnownOption (&known)[count], bool prefixes) {
    const std::string name = spelled.substr(0, spelled.find('='));
    const bool has_value = name.size() != spelled.size();
    const KnownOption* found = nullptr;
    bool ambiguous = false;
    for (const KnownOption& option : known) {
        if (name == option.name) {
            found = &option;
            ambiguous = false;
            break;
        }
        if (prefixes && !name.empty() &&
            std::string(option.name).compare(0, name.size(), name) == 0) {
            ambiguous = ambiguous || (found != nullptr && found->id != option.id);
            found = found != nullptr ? found : &option;
        }
    }
    if (found == nullptr || ambiguous)
        return 0;
    return found->takes_value && !has_value ? 2 : 1;
}

// An argument as the messages show it, spelled out by the one rule for error lines.
inline std::string as_shown(const std::string& text) {
    return printable_line(text);
}

// Every problem is one printable line that names it: a known option (after a dash), one of the
// arguments as shown (in quotes, when it is shorter than two characters) or a letter of a cluster
// of short options, as '-x'.
template <size_t count>
void require_one_line_naming(const std::string& error, const ArgumentList& arguments,
                             const KnownOption (&known)[count]) {
    require(!error.empty());
    // Nothing left to spell out: no control byte, no byte outside UTF-8, no hidden control.
    require(printable_line(error) == error);
    for (const KnownOption& option : known) {
        if (error.find(std::string("-") + option.name) != std::string::npos)
            return;
    }
    for (int i = 1; i < arguments.count(); ++i) {
        const std::string& given = arguments.text(i);
        const std::string text = as_shown(given);
        if (error.find("'" + text + "'") != std::string::npos ||
            (text.size() >= 2 && error.find(text) != std::string::npos))
            return;
        // A short option inside a cluster such as -xyz.
        if (given.size() >= 2 && given[0] == '-' && given[1] != '-') {
            for (size_t at = 1; at < given.size(); ++at) {
                if (error.find("'-" + as_shown(std::string(1, given[at])) + "'") !=
                    std::string::npos)
                    return;
            }
        }
    }
    require(false);
}
