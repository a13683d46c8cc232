// What the Unix programs make of a command line around their own options: the parsed record, the
// one rule for whole numbers, and the answers to --help, --version and a mistake.
#pragma once

#include "core/printable_line.h"

#include <optional>
#include <string>

// What a command line asks for besides the program's own options.
struct CommandLineRequest {
    bool ok = false;           // false: `error` names the mistake
    bool show_help = false;    // only the usage is asked for
    bool show_version = false; // only the name and version are asked for
    std::string error;         // one printable line naming the mistake when !ok
};

// A program's parsed command line: the request, and the options a run uses.
template <typename Options> struct ParsedCommandLine : CommandLineRequest {
    Options options;

    // A run with the options as they are.
    static ParsedCommandLine run(const Options& options) {
        ParsedCommandLine parsed;
        parsed.ok = true;
        parsed.options = options;
        return parsed;
    }
    // Only the usage, or only the version, whatever else the command line holds.
    static ParsedCommandLine help() {
        ParsedCommandLine parsed;
        parsed.ok = true;
        parsed.show_help = true;
        return parsed;
    }
    static ParsedCommandLine version() {
        ParsedCommandLine parsed;
        parsed.ok = true;
        parsed.show_version = true;
        return parsed;
    }
    // A mistake, kept to one printable line even when it quotes control characters.
    static ParsedCommandLine mistake(const std::string& message) {
        ParsedCommandLine parsed;
        parsed.error = printable_line(message);
        return parsed;
    }
};

// Reads a whole decimal number from `least` to `most`: digits only (no sign, space or other
// character). False, leaving `value` as it was, for anything else.
bool parse_whole_number(const char* text, long least, long most, long& value);

// The line that refuses an option's value: what the option wants, then the value as given
// ("-delay needs a whole number ..., not '1.5'").
std::string value_refusal(const std::string& wanted, const char* value);

// How a program names itself and explains its command line.
struct ProgramTexts {
    const char* name;         // the first word of its error lines and of its version line
    const char* usage;        // what --help prints
    std::string mistake_hint; // ends the line of a command-line mistake: where to find the usage
};

// Answers a command line that asks for no run: a mistake is one error line and status 2; --help
// prints the usage and --version "NAME VERSION" on standard output, both status 0. Nothing when
// the program is to run.
std::optional<int> answer_without_running(const CommandLineRequest& request,
                                          const ProgramTexts& program);
