// The getopt loop that both command-line programs share: it walks the arguments with
// getopt_long (or getopt_long_only) and turns each kind of mistake into one printable line.
#pragma once

#include <getopt.h>
#include <string>
#include <vector>

enum class OptionSpelling {
    double_dash, // --name and --name=value; single letters after one dash (getopt_long)
    any_dash,    // -name and --name alike (getopt_long_only)
};

// Whether a long option may be shortened.
enum class OptionNames {
    full,          // only the whole name: a shortened one is an unknown option
    unique_prefix, // also any prefix that names one option (--fulls for --fullscreen)
};

class OptionScanner {
  public:
    // `options` ends with an all-zero entry and must outlive the scanner. `short_options` lists
    // the single letters a double_dash program takes (as getopt's optstring, without '+' or ':').
    OptionScanner(int argc, const char* const* argv, const option* options, OptionSpelling spelling,
                  OptionNames names, const char* short_options = "");

    // The next option's code and value (nullptr when it takes none). False at the end of the
    // options, or at a mistake, which error() then describes.
    bool next(int& code, const char*& value);

    // One printable line naming the mistake; empty when there was none. Also set for an operand
    // left after the options, which neither program takes.
    const std::string& error() const { return error_; }

    // The option's name as the messages spell it: "--frames" or "-frames".
    std::string spelled(int code) const;

  private:
    // Whether `argument` spells the long option `known` by less than its full name, where full
    // names are wanted.
    bool shortened(const char* argument, const option& known) const;

    // For an argument that begins more than one option's name ("--pict"): "; did you mean
    // --picture or --picture-png?". Empty otherwise.
    std::string meanings(const char* argument) const;

    // The dashes a long option is spelled with: "--", or "-" for the X11 saver's options.
    const char* long_dashes() const;

    // Whether `argument` begins with them.
    bool spells_long_option(const char* argument) const;

    int argc_;
    const char* const* argv_;
    std::vector<char*> writable_; // getopt permutes nothing with '+', but wants char*
    const option* options_;
    OptionSpelling spelling_;
    OptionNames names_;
    std::string optstring_;
    std::string error_;
};
