#pragma once
// What nearly every test unit pulls in, compiled once with the tests' own
// flags and shared by all the test programs.
#include "platform/pch.h"
#include <QtTest>
#include "ProgrammaDiProva.h"
