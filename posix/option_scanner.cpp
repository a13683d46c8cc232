// getopt's reports (the codes '?' and ':', optopt and optind) read back into messages.
#include "posix/option_scanner.h"

#include "core/printable_line.h"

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

} // namespace

OptionScanner::OptionScanner(int argc, const char* const* argv, const option* options,
                             OptionSpelling spelling, const char* short_options)
    : argc_(argc), argv_(argv), options_(options), spelling_(spelling) {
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
    const char* dashes = spelling_ == OptionSpelling::double_dash ? "--" : "-";
    return std::string(dashes) + (known != nullptr ? known->name : "?");
}

bool OptionScanner::next(int& code, const char*& value) {
    if (!error_.empty())
        return false;
    code = spelling_ == OptionSpelling::double_dash
               ? getopt_long(argc_, writable_.data(), optstring_.c_str(), options_, nullptr)
               : getopt_long_only(argc_, writable_.data(), optstring_.c_str(), options_, nullptr);
    value = optarg;
    if (code == -1) {
        if (optind < argc_)
            error_ = option_error(std::string("unknown option '") + argv_[optind] + "'");
        return false;
    }
    if (code == ':') {
        error_ = option_error("option " + spelled(optopt) + " needs a value");
        return false;
    }
    if (code != '?')
        return true;
    // optopt is an option's code when a value came with an option that takes none, a letter
    // tried as a short option, and 0 for a name that matches no option (or several).
    const option* known = optopt != 0 ? find_option(options_, optopt) : nullptr;
    const char* given = argv_[optind - 1];
    const bool value_given =
        known != nullptr && known->has_arg == no_argument && std::strchr(given, '=') != nullptr &&
        (spelling_ == OptionSpelling::any_dash || std::strncmp(given, "--", 2) == 0);
    if (value_given)
        error_ = option_error("option " + spelled(optopt) + " takes no value");
    else if (optopt != 0)
        error_ = option_error(std::string("unknown option '-") + char(optopt) + "'");
    else
        error_ = option_error(std::string("unknown option '") + given + "'");
    return false;
}
