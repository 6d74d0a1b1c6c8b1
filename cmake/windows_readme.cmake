# Writes the Windows zip's README.txt: how to use vorlex.exe there
# (doc/windows-usage.txt), then the README, with the CRLF line ends that
# every Windows editor shows as lines.
#   cmake -DUSAGE=<section> -DREADME=<README.md> -DOUTPUT=<README.txt> -P windows_readme.cmake
file(READ "${USAGE}" usage)
file(READ "${README}" readme)
set(text "${usage}${readme}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
