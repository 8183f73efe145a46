#pragma once

// Wires the start-up steps to the windows and services that own them.
void CollegaFasiAvvio();
