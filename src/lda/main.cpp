/*
 * Hands the command line to RunLda, messages going to stderr.
 */
#include "lda/LdaProgram.h"

int main(int argc, char** argv) { return lda::RunLda(argc, argv); }
