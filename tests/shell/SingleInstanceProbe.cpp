// Claims the single-instance lock of the working directory like the program entry does, says
// "running" and keeps it until its standard input closes.
#include <iostream>

#include "shell/SingleInstance.h"

int main() {
  if (!shell::ClaimSingleInstance(std::cerr)) return 0;
  std::cout << "running" << std::endl;
  char c;
  while (std::cin.get(c)) {
  }
  return 0;
}
