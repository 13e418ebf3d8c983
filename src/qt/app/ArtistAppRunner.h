#pragma once

namespace qtplatform {

// The artist app on the Qt platform: parses the command line, opens the window with the stage, and runs the
// event loop until the app quits. Returns the process's exit status.
//
//   --data-dir DIR              keep every file of the app under DIR
//   --position-nmea FILE        the device position replays an NMEA log
//   --no-position               the device offers no position
//   --debug-log                 print the debug log (always on in debug builds)
//   --automation 127.0.0.1:PORT drive the app over a local socket (port 0 picks one; prints the port and the
//                               secret a connection opens with)
//   --tour DIR                  walk the typical road, saving one PNG per screen, then quit
//   --report-first-paint        print "first paint" once the window has been painted
//   --hosts-base-port N         test hook: the five hosts (and the push provider and analytics collector on
//                               them) move to 127.0.0.1:N..N+4; refused unless the build's hosts are the
//                               loopback defaults, so it cannot send a build with real hosts elsewhere
int runArtistApp(int argc, char** argv);

} // namespace qtplatform
