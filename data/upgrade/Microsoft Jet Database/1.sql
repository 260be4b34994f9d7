/*
  Quenlar Server inventory database, schema version 1.
  Processors: one row per processor of a computer, rewritten whole by every hardware scan.
*/
CREATE TABLE CPUs (
  ComputerId LONG,
  CPUNumber LONG,
  IDString TEXT(255),
  VendorID TEXT(50),
  ProcessorNameString TEXT(255),
  FeatureSet LONG,
  MHZ LONG
);
PROCESS;
