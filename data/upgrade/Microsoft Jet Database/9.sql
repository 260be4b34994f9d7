/*
  Quenlar Server inventory database, schema version 9.
  Text forms of the network data, for reports and queries that cannot decode the stored
  integers. The program fills them for the existing rows right after this script.
*/
-- Dotted forms: "255.255.255.255" fits in 15 characters.
ALTER TABLE Computers ADD COLUMN IPAddressStr TEXT(15);
PROCESS;
ALTER TABLE Computers ADD COLUMN IPGatewayStr TEXT(15);
PROCESS;
ALTER TABLE Computers ADD COLUMN IPSubnetMaskStr TEXT(15);
PROCESS;
-- Network address and prefix length: "255.255.255.255/32".
ALTER TABLE Computers ADD COLUMN IPNetworkStr TEXT(18);
PROCESS;
-- "00:11:22:33:44:55"
ALTER TABLE Computers ADD COLUMN MACAddressStr TEXT(17);
PROCESS;
