# Read by ctest, after the tests that gtest_discover_tests found (qel_finish_tests adds it).
#
# A run without cost data (a fresh clone has no Testing/Temporary/CTestCostData.txt) starts the
# tests in the order they were declared, so a long test that comes late is the run's tail. The
# tests below, the longest, get a cost: their seconds on a clean clone, the longer of the plain
# and the sanitizer tree's, so that they start first, longest first. Once ctest has measured a
# test, its own measure wins. A name that no test bears is passed over (test_schedule_names
# fails on it); a parameterised test's name goes on with what ctest -N shows after it.
set(_qel_test_costs
  122 QelhostFullCopy.ASigtermWhileCopyingStopsTheSourcePromptlyAndTheCopyIsSentAgain
  119 QelhostFullCopy.ACopyStoppedBeforeItsEndLeavesThePeerNoRowOfIt
  119 QelhostLargeScale.ALogOfManyThousandRecordsWaitingForTheDownPeerReachesItWhole
  98 QelhostCleanStop.ASigtermRightAfterACopyRunsWhatIsQueuedAndOwesNoFullCopy
  85 QelhostLargeScale.ABurstThroughEightConsoleSessionsReachesThePeerOnceEach
  62 QelhostFullCopy.ALargeCopyReachesTheNewPeerWholeWithinBoundedMemory
  62 WriterTask.ABurstOverTheConsolesCapsReachesItInSeveralTransactions
  61 QelhostFullCopy.ACopyOfBindingsReachesTheNewPeerWholeWithinBoundedMemory
  61 QelhostResync.AFailedCopyStartsAgainByItselfAndThePeerEndsEqual
  61 QelhostSoak.TwoHostsChangedFromBothSidesAndKilledAtRandomEndEqual
  60 QelhostHeartbeat.OneServicesAndTheOtherTakesOverWhenItStops
  56 QelhostDurable.ChangesAFullDiskKeptOutOfThePeersLogReachItWithTheNextStartsCopy
  55 GenericDomainKeys.RecordsOfEveryClassKeepAListOfAThousandDomains
  52 QelhostPairExample.StartsThePairAndEachHostsChangeReachesTheOther
  52 QelhostReplication.TwoHostsReplicateEveryClassOfBothFamilies
  52 "Removed/QelhostPeerReturnAfterRemoval.ARemovedLogFolderIsLoggedAndThePeerEndsEqual/TheWholeSyncFolder  # GetParam() = TheWholeSyncFolder"
  51 "Removed/QelhostPeerReturnAfterRemoval.ARemovedLogFolderIsLoggedAndThePeerEndsEqual/ThePeersLogFolder  # GetParam() = ThePeersLogFolder"
  50 QelhostReplication.TwoHostsReplicateEachOthersChanges
  44 QelhostThreeHosts.EachChangeReachesEveryHostWithoutAStaleWarning
  43 QelhostDurable.AHostKilledWithPartOfATransactionInItsLogGivesItsPeerEveryChange
  40 CThousandDomainNamesTest.RecordsKeepAListOfAThousandDomains
  40 QelhostFirstExchange.AFreshPairHoldsEveryTableAlikeWithoutAStaleChange
  38 QelhostDurable.AHostKilledRightAfterAnAcknowledgedTransactionOfBindingsGivesItsPeerEach
  37 QelhostDurable.AHostKilledRightAfterAnAcknowledgedTransactionGivesItsPeerEveryChange
  36 QelhostDurable.ADeletionAcknowledgedRightBeforeAKillHoldsAgainstTheOlderAddInTheLog
  35 CResyncDeletedRowsTest.RowsDeletedWhileTheirPageIsReadAreLeftOutInBothFamilies
  34 QelhostConsoleTransaction.SigtermAfterALargeTransactionCommittedStopsTheHostAndOwesTheRest
  34 QelhostPairExample.APeerRestartIsOneWarningAndOneInfoLineOnTheOtherHost
  33 CReplicatedWriteDriftTest.EachDriftOfTheDHCPv6BindingAddFailsItsLog
  32 QelhostServerDatabase.ChecksTheDatabaseOnTheServerBesideARunningHost
  31 CResyncBindInTurnTest.AJobOfMoreThanARunWritesWhatAJobAloneWrites
  31 QelhostServerDatabasePair.AttachesAgainAfterTheServerIsKilledAndTakesTheTransactionResent
  29 CReplicatedWriteDriftTest.EachDriftOfTheDHCPv4BindingAddFailsItsLog
  29 QelhostReplication.AFullCopyCarriesAPlugInsDeletionToAPeerThatMissedIt
  28 QelhostObjectHolds.AStalledSessionsHoldIsLoggedAndEndsWithinItsBound
  27 QelhostLargeRecord.ARecordOverThePeersCommandLimitIsLoggedAndTheNextOnesArrive
  27 QelhostPairExample.ASecondPairRunsBesideTheFirstOnTheAddressesItsConfigurationsName
  27 QelhostResync.ANewPeerGetsAFullCopyBeforeTheChangesMadeSince
  26 QelhostReplication.AFullCopyCarriesEachObjectsOwnLastChangeAndTheKeptDeletions
  26 QelhostServerDatabasePair.ReplicatesBothWaysAndEndsEqualRowForRow
  25 PoolLookUps4.RangeEndsRelaysAndOverlapsOfTenThousandPoolsAreAsThePoolObjectsTell
  25 QelhostResyncLimit.AClassOverThePeersTransactionLimitArrivesWholeInSeveralTransactions
  24 PoolLookUps6.RangeEndsRelaysAndOverlapsOfTenThousandPoolsAreAsThePoolObjectsTell
  24 QelhostHeartbeat.TheLearntIndexStopsChangesGoingBackToTheirOrigin
  23 Qelconsole.RefusesABadCommandLineAndAnAbsentHost
  23 QelhostDefaultDomains.ARefusedRecordTakenOutOfItsLogBringsThePairBackInLine
  19 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/keys_in_a_row  # GetParam() = keys in a row"
  19 QelhostConsoleTransaction.AnOpenTransactionHoldsAtMostTwiceItsTextInMemory
  18 CDHCPRecordCopyTest.ACopyWritesItsSourcesTextAndChangesOnItsOwn
  18 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/holes_and_far_keys  # GetParam() = holes and far keys"
  18 QelhostDefaultDomains.NoDeletionFormLeavesAMembershipOfAMissingDomain
  18 QelhostPeerReturn.ARestartedPeerIsSentItsFirstChangeWithinTwoSecondsOfItsConsole
  17 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/a_broken_value_in_a_late_run  # GetParam() = a broken value in a late run"
  17 "KeysOfAServer/CResyncRunsTest.EachRunIsReadAsTheCopyAloneReadsItInBothFamilies/a_run_ends_at_the_largest_key  # GetParam() = a run ends at the largest key"
  17 QelhostConsoleTransaction.EachSessionGivesBackWhatItsConnectionsTook
  16 CReplicationApplierTest.EveryKeptClassIsFoundByItsQueryAndAddedChangedAndDeleted
  16 QelhostConsoleTransaction.GivesBackWhatACommittedTransactionHeld)
while(_qel_test_costs)
  list(POP_FRONT _qel_test_costs cost name)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endwhile()

# The pair example's hosts listen on fixed addresses and ports: the tests that start them run
# one at a time, and none holds a slot while it waits for the other.
set_tests_properties(
  QelhostPairExample.StartsThePairAndEachHostsChangeReachesTheOther
  QelhostPairExample.ASecondPairRunsBesideTheFirstOnTheAddressesItsConfigurationsName
  PROPERTIES RESOURCE_LOCK qel_pair_example_addresses)
