/*
 * Passes the arguments and standard streams to runKavriloView, whose result becomes the exit
 * status.
 */
#include "view/run_view.h"

#include <iostream>

int main(int argc, char** argv)
{
    return kavrilo::runKavriloView(argc, argv, std::cout, std::cerr);
}
