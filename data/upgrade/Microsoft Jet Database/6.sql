/*
  Quenlar Server inventory database, schema version 6.
  Static titles and installs (entered by hand, never touched by a scan) and deletion dates for
  titles and installs.
*/
ALTER TABLE SoftwareTitles ADD COLUMN DeletedDate DATETIME;
PROCESS;
ALTER TABLE SoftwareTitles ADD COLUMN IsStatic YESNO DEFAULT FALSE;
PROCESS;
ALTER TABLE SoftwareInstalls ADD COLUMN DeletedDate DATETIME;
PROCESS;
ALTER TABLE SoftwareInstalls ADD COLUMN IsStatic YESNO DEFAULT FALSE;
PROCESS;
-- Jet gives the rows that exist already NULL, not the default; the title cache loads only
-- titles whose IsStatic is FALSE, so make the old rows explicit.
UPDATE SoftwareTitles SET IsStatic = FALSE WHERE IsStatic IS NULL;
PROCESS;
UPDATE SoftwareInstalls SET IsStatic = FALSE WHERE IsStatic IS NULL;
PROCESS;
