#pragma once

namespace kvm::uninstall {

// Turns the session's close request (SIGTERM, SIGHUP, SIGINT) into a normal
// end of the event loop with exit code 0, so the program ends as it does
// from its close button. Call once, after the application object exists.
void quitOnTerminationRequest();

}  // namespace kvm::uninstall
