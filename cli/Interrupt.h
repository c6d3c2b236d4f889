#pragma once
// Ctrl-C asks a command to stop after the work in progress instead of killing it.
namespace vantorel::cli {

void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace vantorel::cli
