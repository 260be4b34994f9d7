/*
  Quenlar Server inventory database, schema version 4.
  Chassis, processor architecture and memory.
*/
ALTER TABLE Computers ADD COLUMN ChassisType LONG;
PROCESS;
-- 1 = x86 32-bit, 2 = x86 64-bit, 3 = IA64. The column name has always been spelled so and
-- the program relies on it.
ALTER TABLE Computers ADD COLUMN CPUAchitecture BYTE;
PROCESS;
ALTER TABLE Computers ADD COLUMN MemTotalPhysicalMB LONG;
PROCESS;
