#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask a command to stop after the work in progress
// instead of killing it, so that its record says how it ended.
namespace vantorel::cli {

void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace vantorel::cli
