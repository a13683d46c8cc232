// The one body of the option-parser fuzz targets: whatever the arguments, a parser gives either
// one line naming the problem or options its program can use, the same on every call, without
// touching the caller's arguments; an accepted command line holds nothing but known options and
// their values.
#pragma once

#include "tests/fuzz/fuzz_arguments.h"

#include <string>

// What a target tells the body about its parser.
//   parse(argc, argv)        the parser
//   fields(parsed)           every field of the result, as a tuple of references
//   dashes(argument)         how many leading dashes spell an option in `argument` (0: none)
//   prefixes                 whether a unique prefix of a name spells the option
//   require_usable(options)  the target's checks of accepted options
template <typename Parse, typename Fields, typename Dashes, typename RequireUsable,
          size_t known_count>
void fuzz_option_parser(const char* program, const uint8_t* data, size_t size, Parse parse,
                        Fields fields, const KnownOption (&known)[known_count], Dashes dashes,
                        bool prefixes, RequireUsable require_usable) {
    const ArgumentList arguments(program, data, size);
    const auto parsed = parse(arguments.count(), arguments.argv());
    arguments.require_unchanged();
    // getopt keeps state between calls; a second parse must not see any of it.
    const auto again = parse(arguments.count(), arguments.argv());
    require(fields(parsed) == fields(again));
    if (!parsed.ok) {
        require_one_line_naming(parsed.error, arguments, known);
        return;
    }
    require(parsed.error.empty());
    if (parsed.show_help || parsed.show_version)
        return;
    // Only known options, spelled as the program takes them, with "=value" or the value after
    // them, up to "--".
    for (int i = 1; i < arguments.count(); ++i) {
        const std::string& text = arguments.text(i);
        if (text == "--")
            break;
        const size_t dash_count = dashes(text);
        require(dash_count != 0);
        const int used = option_arguments(text.substr(dash_count), known, prefixes);
        require(used != 0);
        i += used - 1;
    }
    require_usable(parsed.options);
}
