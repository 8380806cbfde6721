// The maker's panels, in the order the catalogue lists them.
#include "catalogue_text.h"

namespace catalogue {

// The array order is the order on screen, because append_lines walks it from front to back. The
// extent 44 is repeated in catalogue_text.h and both must change with the number of rows: a row
// too many does not compile, while a row too few leaves an empty view at the end, which would show
// as a blank line. The header's extern declaration also has to be seen first, since a const array
// at namespace scope would otherwise be private to its source file.
const std::array<std::string_view, 44> boeing_rows = {
    "-Boeing 707-120 (version 1.2).",
    "-Boeing 707-320B (version 1.4).",
    "-Boeing 707-320C freighter (version 1.0).",
    "-Boeing 720B (version 1.1).",
    "-Boeing 717-200 (FS2002 edition).",
    "-Boeing 727-100 (version 2.0).",
    "-Boeing 727-100C (version 1.3).",
    "-Boeing 727-200 (version 2.5).",
    "-Boeing 727-200 Advanced (version 3.0).",
    "-Boeing 727-200 Advanced (FS2000 edition).",
    "-Boeing 727-200F freighter (version 1.1).",
    "-Boeing 737-100 (version 1.0).",
    "-Boeing 737-200 (version 2.2).",
    "-Boeing 737-200 Advanced (version 2.4).",
    "-Boeing 737-300 (version 3.1).",
    "-Boeing 737-300 (FS2000 edition).",
    "-Boeing 737-400 (version 2.0).",
    "-Boeing 737-500 (version 1.6).",
    "-Boeing 737-600 (version 1.0).",
    "-Boeing 737-700 (version 1.8).",
    "-Boeing 737-800 (version 2.1).",
    "-Boeing 737-800 (FS2002 edition).",
    "-Boeing 737-900 (version 1.0 beta).",
    "-Boeing 747-100 (version 1.5).",
    "-Boeing 747-200B (version 2.3).",
    "-Boeing 747-200F freighter (version 1.2).",
    "-Boeing 747-300 (version 1.4).",
    "-Boeing 747-400 (version 3.2).",
    "-Boeing 747-400 (FS2000 edition).",
    "-Boeing 747-400F freighter (version 1.0).",
    "-Boeing 747SP (version 1.1).",
    "-Boeing 757-200 (version 2.6).",
    "-Boeing 757-200 (FS2002 edition).",
    "-Boeing 757-300 (version 1.0).",
    "-Boeing 767-200 (version 1.7).",
    "-Boeing 767-200ER (version 1.9).",
    "-Boeing 767-300ER (version 2.4).",
    "-Boeing 767-300ER (FS2000 edition).",
    "-Boeing 767-400ER (version 1.0).",
    "-Boeing 777-200 (version 2.0).",
    "-Boeing 777-200ER (version 2.2).",
    "-Boeing 777-300 (version 1.3).",
    "-Boeing 777-300 (FS2002 edition).",
    "-Boeing MD-11 (version 1.5).",
};

// Rows run across and then down, so A300B4, A300-600R and A310-300 are the first three lines
// shown. The extent 12 follows the same rule as the 44 above.
const std::array<std::string_view, 12> airbus_rows = {
    "-Airbus A300B4 (version 1.3).",   "-Airbus A300-600R (version 2.0).",   "-Airbus A310-300 (version 1.8).",
    "-Airbus A319-100 (version 1.2).", "-Airbus A320-200 (version 3.0).",    "-Airbus A320-200 (FS2000 edition).",
    "-Airbus A321-200 (version 1.6).", "-Airbus A330-200 (version 1.1).",    "-Airbus A330-300 (version 2.1).",
    "-Airbus A340-300 (version 2.4).", "-Airbus A340-300 (FS2002 edition).", "-Airbus A340-600 (version 1.0 beta).",
};

}  // namespace catalogue
