#pragma once

// The page, with __FLIGHT_DATA__ where the flight's JSON goes.
extern const char* const flight_page_template;
