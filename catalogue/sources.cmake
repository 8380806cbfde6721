# The catalogue's source lists, shared by the main build (tests) and the program's own build.
set(CATALOGUE_CORE_SOURCES catalogue_text.cpp catalogue_rows.cpp center_design.cpp sound_package.cpp object_streams.cpp)
set(KESTRAVA_SOURCES main.cpp center_window.cpp picture_box.cpp sound_box.cpp sound_library.cpp
                     stored_object.cpp box_picture.cpp private_temp_folder.cpp kestrava.rc)
set(KESTRAVA_MEDIA resource.h media/kestrava.ico media/flightdeck.jpg media/minimums.ole media/sink_rate_pull_up.ole
                   media/one_hundred.ole)
