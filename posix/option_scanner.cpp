// getopt's reports (the codes '?' and ':', optopt and optind) read back into messages.
#include "posix/option_scanner.h"

#include "core/printable_line.h"

#include <algorithm>
#include <cstring>

namespace {

const option* find_option(const option* options, int code) {
    for (const option* known = options; known->name != nullptr; ++known) {
        if (known->val == code)
            return known;
    }
    return nullptr;
}

// The same rule every error line follows: control characters in it written as \xNN.
std::string option_error(const std::string& message) {
    return printable_line(message);
}

// The name in an argument such as "--pict=mine.png" or "-pict", without its dashes and value.
std::string given_name(const char* argument) {
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    return std::string(name, std::strcspn(name, "="));
}

} // namespace

OptionScanner::OptionScanner(int argc, const char* const* argv, const option* options,
                             OptionSpelling spelling, OptionNames names, const char* short_options)
    : argc_(argc), argv_(argv), options_(options), spelling_(spelling), names_(names) {
    for (int i = 0; i < argc; ++i)
        writable_.push_back(const_cast<char*>(argv[i]));
    writable_.push_back(nullptr);
    // '+' stops at the first operand; ':' reports a missing value as ':' so that the message
    // can name the option. optind 0 makes glibc forget the previous scan completely.
    optstring_ = std::string("+:") + short_options;
    optind = 0;
    opterr = 0;
}

std::string OptionScanner::spelled(int code) const {
    const option* known = find_option(options_, code);
    return std::string(long_dashes()) + (known != nullptr ? known->name : "?");
}

bool OptionScanner::next(int& code, const char*& value) {
    if (!error_.empty())
        return false;
    // The argument getopt reads now (optind 0 means the first), when it is a long option.
    const int scanned = optind == 0 ? 1 : optind;
    int long_index = -1;
    code =
        spelling_ == OptionSpelling::double_dash
            ? getopt_long(argc_, writable_.data(), optstring_.c_str(), options_, &long_index)
            : getopt_long_only(argc_, writable_.data(), optstring_.c_str(), options_, &long_index);
    value = optarg;
    if (code == -1) {
        if (optind < argc_)
            error_ = option_error(std::string("unknown option '") + argv_[optind] + "'");
        return false;
    }
    // The option getopt read, also when its value is wrong. optopt is an option's code when a
    // value is missing or came with an option that takes none, a letter tried as a short option,
    // and 0 for a name that matches no option (or several).
    const option* known = long_index >= 0              ? &options_[long_index]
                          : code == ':' || code == '?' ? find_option(options_, optopt)
                                                       : nullptr;
    if (known != nullptr && shortened(argv_[scanned], *known)) {
        // getopt takes any unique prefix; with full names only, no shortened name is read as an
        // option the user may not have meant (--pict for --picture-png would overwrite a file).
        error_ = option_error(std::string("unknown option '") + argv_[scanned] +
                              "'; did you mean " + spelled(known->val) + "?");
        return false;
    }
    if (code == ':') {
        error_ = option_error("option " + spelled(optopt) + " needs a value");
        return false;
    }
    if (code != '?')
        return true;
    const char* given = argv_[optind - 1];
    const bool value_given =
        known != nullptr && known->has_arg == no_argument && std::strchr(given, '=') != nullptr &&
        (spelling_ == OptionSpelling::any_dash || std::strncmp(given, "--", 2) == 0);
    if (value_given)
        error_ = option_error("option " + spelled(optopt) + " takes no value");
    else if (optopt != 0)
        error_ = option_error(std::string("unknown option '-") + char(optopt) + "'");
    else
        error_ = option_error(std::string("unknown option '") + given + "'" + meanings(given));
    return false;
}

std::string OptionScanner::meanings(const char* argument) const {
    if (!spells_long_option(argument))
        return "";
    const std::string name = given_name(argument);
    std::vector<int> codes;
    for (const option* known = options_; known->name != nullptr; ++known) {
        if (!name.empty() && std::strncmp(known->name, name.c_str(), name.size()) == 0 &&
            std::find(codes.begin(), codes.end(), known->val) == codes.end())
            codes.push_back(known->val);
    }
    if (codes.size() < 2)
        return "";
    std::string hint = "; did you mean ";
    for (size_t i = 0; i < codes.size(); ++i)
        hint += (i == 0 ? "" : i + 1 == codes.size() ? " or " : ", ") + spelled(codes[i]);
    return hint + "?";
}

bool OptionScanner::shortened(const char* argument, const option& known) const {
    return names_ == OptionNames::full && spells_long_option(argument) &&
           given_name(argument) != known.name;
}

const char* OptionScanner::long_dashes() const {
    return spelling_ == OptionSpelling::double_dash ? "--" : "-";
}

bool OptionScanner::spells_long_option(const char* argument) const {
    return std::strncmp(argument, long_dashes(), std::strlen(long_dashes())) == 0;
}
