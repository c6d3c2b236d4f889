#pragma once
// The number of cores this process may run on: a job's share of a node, not the node.
namespace vantorel::study {

int UsableCores();

}  // namespace vantorel::study
