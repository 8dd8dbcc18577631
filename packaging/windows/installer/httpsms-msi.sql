# What the MSI needs that wixl cannot say, one query a line, run on what
# wixl made.
#
# Before anything changes (after CostFinalize has the install folder): a
# program of the install folder that runs stops the install, the upgrade
# and the uninstall alike with status 1603. Without a user interface (/qn)
# the check only tells; with one it asks the user to close the program.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('ProgramsRunningQuiet', 2, 'ProgramsRunning', '/S /D=[INSTALLFOLDER]')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('ProgramsRunningAsk', 2, 'ProgramsRunning', '/D=[INSTALLFOLDER]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ProgramsRunningQuiet', 'UILevel < 3', 1100)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ProgramsRunningAsk', 'UILevel >= 3', 1101)
# The older version goes first, inside the install's transaction: a
# failure later rolls it back in place, and no file of the new version
# waits on the file rules for one of the same version (a build for another
# gateway) or one the older version's removal would take.
UPDATE `InstallExecuteSequence` SET `Sequence` = 1501 WHERE `Action` = 'RemoveExistingProducts'
