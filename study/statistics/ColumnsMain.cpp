// vantorel-columns: the parts of the documentation made from the registries.
//   build/study/vantorel-columns > docs/columns.md   prints the table of every output column;
//   build/study/vantorel-columns --write docs         rewrites docs/columns.md and the
//                                                    generated parts of docs/model.md.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ReferenceTables.h"
#include "SummaryColumns.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return file.good();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel::study;
  if (argc == 1) {
    std::cout << ColumnsMarkdown();
    return std::cout.good() ? 0 : 1;
  }
  if (argc != 3 || std::string(argv[1]) != "--write") {
    std::cerr << "usage: vantorel-columns [--write DOCS_DIRECTORY]\n";
    return 2;
  }
  const std::string dir = argv[2];
  std::ifstream model(dir + "/model.md", std::ios::binary);
  std::stringstream page;
  page << model.rdbuf();
  std::string error;
  const auto spliced = SpliceGeneratedParts(page.str(), error);
  if (!model || !spliced) {
    std::cerr << "vantorel-columns: " << dir << "/model.md: " << (model ? error : "cannot be read") << "\n";
    return 1;
  }
  if (!Write(dir + "/columns.md", ColumnsMarkdown()) || !Write(dir + "/model.md", *spliced)) {
    std::cerr << "vantorel-columns: cannot write into " << dir << "\n";
    return 1;
  }
  return 0;
}
