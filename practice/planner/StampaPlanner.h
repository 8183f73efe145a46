#pragma once
#include "practice/planner/ModelloPlanner.h"

class TReportWriter;

// The shown planner on one landscape A4 page: white hours, black lines, the
// items with their times and names, the completion bar when it is on.
void DisegnaStampaPlanner(TReportWriter &w, const ParametriPlanner &parametri, const QList<AppuntamentoPlanner> &appuntamenti);
