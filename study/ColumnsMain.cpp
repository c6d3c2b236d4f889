// vantorel-columns: prints docs/columns.md, the table of every output column, from the
// column lists themselves. Regenerate the page with
//   build/study/vantorel-columns > docs/columns.md
#include <iostream>

#include "SummaryColumns.h"

int main() {
  std::cout << vantorel::study::ColumnsMarkdown();
  return std::cout.good() ? 0 : 1;
}
