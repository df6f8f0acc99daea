<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Version:</source>
        <translation>バージョン：</translation>
    </message>
    <message>
        <source>Please visit &lt;a href=&quot;#&quot;&gt;%1&lt;/a&gt; to get more.</source>
        <translation>詳しくは &lt;a href=&quot;#&quot;&gt;%1&lt;/a&gt; をご覧ください。</translation>
    </message>
    <message>
        <source>Please visit &lt;a href=&quot;#&quot;&gt;here&lt;/a&gt; to feedback.</source>
        <translation>ご意見は&lt;a href=&quot;#&quot;&gt;こちら&lt;/a&gt;からお寄せください。</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>ご意見</translation>
    </message>
</context>
<context>
    <name>AskForRecoverPasswordSheet</name>
    <message>
        <source>Recover Password</source>
        <translation>パスワードの再設定</translation>
    </message>
    <message>
        <source>Please input email, you will receive a mail.</source>
        <translation>メールアドレスを入力してください。メールが送信されます。</translation>
    </message>
    <message>
        <source>If you received email, please click &lt;a href=&quot;#&quot;&gt;here&lt;/a&gt; to reset password.</source>
        <translation>メールを受け取ったら、&lt;a href=&quot;#&quot;&gt;こちら&lt;/a&gt;をクリックしてパスワードを再設定してください。</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>メールアドレス：</translation>
    </message>
    <message>
        <source>Please input check code.</source>
        <translation>確認コードを入力してください。</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>送信</translation>
    </message>
</context>
<context>
    <name>AudioPlayer</name>
    <message>
        <source>voice file not exists.</source>
        <translation>音声ファイルがありません。</translation>
    </message>
    <message>
        <source>Cancel loop</source>
        <translation>ループ解除</translation>
    </message>
    <message>
        <source>loop</source>
        <translation>ループ</translation>
    </message>
</context>
<context>
    <name>BookTextSheet</name>
    <message>
        <source>text</source>
        <translation>本文</translation>
    </message>
</context>
<context>
    <name>ChangePasswordSheet</name>
    <message>
        <source>Change Password</source>
        <translation>パスワードの変更</translation>
    </message>
    <message>
        <source>Current Password</source>
        <translation>現在のパスワード</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新しいパスワード</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>パスワードの確認</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>Changed Password successfully.</source>
        <translation>パスワードを変更しました。</translation>
    </message>
</context>
<context>
    <name>CheckCodeWidget</name>
    <message>
        <source>Not loaded</source>
        <translation>読み込み失敗</translation>
    </message>
    <message>
        <source>The check code could not be loaded. Click &quot;%1&quot; to try again.</source>
        <translation>認証コードを読み込めませんでした。「%1」をクリックしてもう一度お試しください。</translation>
    </message>
    <message>
        <source>Check Code</source>
        <translation>確認コード</translation>
    </message>
    <message>
        <source>Change Another</source>
        <translation>別の画像</translation>
    </message>
</context>
<context>
    <name>ChoiceView</name>
    <message>
        <source>right answer</source>
        <translation>正解</translation>
    </message>
</context>
<context>
    <name>CurrentBookWidget</name>
    <message>
        <source>open book krecord list</source>
        <translation>ブックの項目一覧を開く</translation>
    </message>
    <message>
        <source>Click here to choose a book</source>
        <translation>ここをクリックしてブックを選択</translation>
    </message>
</context>
<context>
    <name>DetailKrecordSheet</name>
    <message>
        <source>first record</source>
        <translation>最初の項目</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + Home</source>
        <translation>ショートカット：Ctrl + Home</translation>
    </message>
    <message>
        <source>previous record</source>
        <translation>前の項目</translation>
    </message>
    <message>
        <source>hotKey: Key_Left</source>
        <translation>ショートカット：←</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>ショートカット：スペース</translation>
    </message>
    <message>
        <source>next record</source>
        <translation>次の項目</translation>
    </message>
    <message>
        <source>hotKey: Key_Right</source>
        <translation>ショートカット：→</translation>
    </message>
    <message>
        <source>last record</source>
        <translation>最後の項目</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + End</source>
        <translation>ショートカット：Ctrl + End</translation>
    </message>
</context>
<context>
    <name>DictDelegate</name>
    <message>
        <source>Add to notebook</source>
        <translation>単語帳に追加</translation>
    </message>
    <message>
        <source>Delete from notebook</source>
        <translation>単語帳から削除</translation>
    </message>
    <message>
        <source>Unselect All</source>
        <translation>すべて選択解除</translation>
    </message>
    <message>
        <source>Delete Item</source>
        <translation>項目を削除</translation>
    </message>
</context>
<context>
    <name>DictSheet</name>
    <message>
        <source>Dict</source>
        <translation>辞書</translation>
    </message>
    <message>
        <source>History</source>
        <translation>履歴</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>DictView</name>
    <message>
        <source>Can not add note, because count exceed %1.</source>
        <translation>単語帳に追加できません。登録数が %1 を超えています。</translation>
    </message>
    <message>
        <source>empty result!</source>
        <translation>結果がありません。</translation>
    </message>
    <message>
        <source>Please input word you want to search</source>
        <translation>調べたい単語を入力してください</translation>
    </message>
    <message>
        <source>You confirm whether empty inquires the history items?</source>
        <translation>検索履歴をすべて消去しますか？</translation>
    </message>
    <message>
        <source>The search took too long and was stopped: these are the words it found by then.</source>
        <translation>検索に時間がかかりすぎたため中止しました。中止までに見つかった単語です。</translation>
    </message>
    <message>
        <source>Looking the words up...</source>
        <translation>検索しています...</translation>
    </message>
    <message>
        <source>The search took too long and was stopped before it found a word.</source>
        <translation>検索に時間がかかりすぎたため中止しました。単語は見つかりませんでした。</translation>
    </message>
    <message>
        <source>This is not a valid regular expression: %1.</source>
        <translation>有効な正規表現ではありません：%1。</translation>
    </message>
</context>
<context>
    <name>EvaluateFinishBox</name>
    <message>
        <source>Do not save this history</source>
        <translation>この記録を保存しない</translation>
    </message>
    <message>
        <source>This evaluation vocabulary</source>
        <translation>今回の推定語彙数</translation>
    </message>
    <message>
        <source>Unkown: </source>
        <translation>未回答：</translation>
    </message>
    <message>
        <source>The test scores</source>
        <translation>テスト結果</translation>
    </message>
    <message>
        <source>Skip: </source>
        <translation>スキップ：</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>所要時間：%1</translation>
    </message>
    <message>
        <source>Passed: %1</source>
        <translation>合格：%1</translation>
    </message>
    <message>
        <source>Unpassed: %1</source>
        <translation>不合格：%1</translation>
    </message>
</context>
<context>
    <name>EvaluateOptionSheet</name>
    <message>
        <source>Please select the knowledge base</source>
        <translation>ナレッジベースを選択してください</translation>
    </message>
    <message>
        <source>Histroy</source>
        <translation>履歴</translation>
    </message>
    <message>
        <source>Samples Count</source>
        <translation>サンプル数</translation>
    </message>
</context>
<context>
    <name>EvaluateSheet</name>
    <message>
        <source>Learn</source>
        <translation>学習</translation>
    </message>
    <message>
        <source>evaluate</source>
        <translation>語彙力測定</translation>
    </message>
    <message>
        <source>End Evaluate</source>
        <translation>測定を終了</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>わからない</translation>
    </message>
    <message>
        <source>Evaluate count: %1</source>
        <translation>測定数：%1</translation>
    </message>
    <message>
        <source>And %1 entries didn&apos;t answer. Are you sure you end assessment?</source>
        <translation>まだ %1 個の項目に答えていません。測定を終了しますか？</translation>
    </message>
    <message>
        <source>Are you sure you end assessment?</source>
        <translation>測定を終了しますか？</translation>
    </message>
    <message>
        <source>View Score</source>
        <translation>結果を見る</translation>
    </message>
    <message>
        <source>Restart Evaluate</source>
        <translation>もう一度測定</translation>
    </message>
    <message>
        <source>The result of this evaluation could not be saved.</source>
        <translation>今回の測定結果を保存できませんでした。</translation>
    </message>
    <message>
        <source>This knowledge base cannot be estimated yet: its estimate books are not here. Sign in and let the program update its data, then try again.</source>
        <translation>この知識ベースはまだ測定できません：測定用の教材がまだありません。ログインしてデータを更新してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The evaluation ended before its last sample, so this record is not saved unless you untick the box.</source>
        <translation>最後のサンプルの前に測定を終えたため、チェックを外さない限りこの記録は保存されません。</translation>
    </message>
</context>
<context>
    <name>ExamOptionSheet</name>
    <message>
        <source>Please select the examination detail</source>
        <translation>テストの内容を選択してください</translation>
    </message>
    <message>
        <source>Histroy</source>
        <translation>履歴</translation>
    </message>
    <message>
        <source>Exam Range</source>
        <translation>出題範囲</translation>
    </message>
    <message>
        <source>Finished (Include Known)</source>
        <translation>完了（既知を含む）</translation>
    </message>
    <message>
        <source>Learned</source>
        <translation>学習済み</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>The number of questions</source>
        <translation>問題数</translation>
    </message>
    <message>
        <source>Start exam</source>
        <translation>テスト開始</translation>
    </message>
    <message>
        <source>Select Book</source>
        <translation>ブックを選択</translation>
    </message>
    <message>
        <source>The pack %2 include the book %1 need downloaded.</source>
        <translation>ブック %1 を含むパック %2 をダウンロードする必要があります。</translation>
    </message>
    <message>
        <source>Please select a book.</source>
        <translation>ブックを選択してください。</translation>
    </message>
    <message>
        <source>Please input valid number.</source>
        <translation>有効な数値を入力してください。</translation>
    </message>
    <message>
        <source>The pack could not be downloaded. Please try again later.</source>
        <translation>パックをダウンロードできませんでした。しばらくしてからもう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>ExamSheet</name>
    <message>
        <source>Learn</source>
        <translation>学習</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Hand in the exam</source>
        <translation>提出</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>正解</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>不正解</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>前の問題</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次の問題</translation>
    </message>
    <message>
        <source>Hide Sheet</source>
        <translation>解答用紙を隠す</translation>
    </message>
    <message>
        <source>Here is the first question.</source>
        <translation>これが最初の問題です。</translation>
    </message>
    <message>
        <source>This is the last one question, handing them now?</source>
        <translation>これが最後の問題です。提出しますか？</translation>
    </message>
    <message>
        <source>Show Sheet</source>
        <translation>解答用紙を表示</translation>
    </message>
    <message>
        <source>And %1 entries didn&apos;t answer. Are you sure you hand?</source>
        <translation>まだ %1 個の項目に答えていません。提出しますか？</translation>
    </message>
    <message>
        <source>Are you sure you hand?</source>
        <translation>提出しますか？</translation>
    </message>
    <message>
        <source>View Score</source>
        <translation>結果を見る</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>テストを終了</translation>
    </message>
    <message>
        <source>Restart Exam</source>
        <translation>もう一度テスト</translation>
    </message>
    <message>
        <source>The result of this exam could not be saved.</source>
        <translation>今回のテスト結果を保存できませんでした。</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>得点</translation>
    </message>
    <message>
        <source>%1 of %2 questions are not answered, so this record is not saved unless you untick the box.</source>
        <translation>%2 問中 %1 問が未回答のため、チェックを外さない限りこの記録は保存されません。</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>my rank:</source>
        <translation>ランキング：</translation>
    </message>
    <message>
        <source>my hardindex:</source>
        <translation>難易度指数：</translation>
    </message>
    <message>
        <source>today learned:</source>
        <translation>今日の学習：</translation>
    </message>
    <message>
        <source>sum learned:</source>
        <translation>累計学習：</translation>
    </message>
    <message>
        <source>toplist</source>
        <translation>ランキング</translation>
    </message>
    <message>
        <source>study trend</source>
        <translation>学習の推移</translation>
    </message>
    <message>
        <source>about</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>share</source>
        <translation>共有</translation>
    </message>
</context>
<context>
    <name>HtmlViewSheet</name>
    <message>
        <source>Loading</source>
        <translation>読み込み中</translation>
    </message>
</context>
<context>
    <name>ImageFrame</name>
    <message>
        <source>hotKey: Ctrl + PageUp</source>
        <translation>ショートカット：Ctrl + PageUp</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + PageDown</source>
        <translation>ショートカット：Ctrl + PageDown</translation>
    </message>
</context>
<context>
    <name>KrecordCommentDialog</name>
    <message>
        <source>Spelling or soundmark</source>
        <translation>スペル・発音記号</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>問題文</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>解答</translation>
    </message>
    <message>
        <source>Pictures or voice</source>
        <translation>画像・音声</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>ノート</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Correct Type</source>
        <translation>訂正の種類</translation>
    </message>
    <message>
        <source>Correct Commit</source>
        <translation>訂正を送信</translation>
    </message>
    <message>
        <source>Please select the type of error.</source>
        <translation>誤りの種類を選択してください。</translation>
    </message>
    <message>
        <source>Please fill in the detailed error information.</source>
        <translation>誤りの詳細を入力してください。</translation>
    </message>
    <message>
        <source>Comment Successfully!</source>
        <translation>送信しました。</translation>
    </message>
    <message>
        <source>Comments need an account: please sign in or register first.</source>
        <translation>コメントにはアカウントが必要です。先にログインまたは登録してください。</translation>
    </message>
</context>
<context>
    <name>KrecordSheet</name>
    <message>
        <source>book items</source>
        <translation>ブックの項目</translation>
    </message>
</context>
<context>
    <name>LearnSettingSheet</name>
    <message>
        <source>Learning options</source>
        <translation>学習オプション</translation>
    </message>
</context>
<context>
    <name>LearnSheet</name>
    <message>
        <source>Need online to learn this krecord!</source>
        <translation>この項目を学習するにはオンラインである必要があります。</translation>
    </message>
    <message>
        <source>comments</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Use approximate krecord in offline mode!</source>
        <translation>オフラインのため近い項目を使用しています。</translation>
    </message>
    <message>
        <source>Maybe no sound in offline mode!</source>
        <translation>オフラインでは音声が再生されない場合があります。</translation>
    </message>
    <message>
        <source>Do not show this tip later.</source>
        <translation>今後このメッセージを表示しない</translation>
    </message>
    <message>
        <source>Learn</source>
        <translation>学習</translation>
    </message>
    <message>
        <source>Finish Learn</source>
        <translation>学習を終了</translation>
    </message>
    <message>
        <source>cloud</source>
        <translation>単語クラウド</translation>
    </message>
    <message>
        <source>Multi-select mode</source>
        <translation>複数選択モード</translation>
    </message>
    <message>
        <source>Some item can not learned or books not downloaded.</source>
        <translation>学習できない項目があるか、ブックがダウンロードされていません。</translation>
    </message>
    <message>
        <source>All item learned.</source>
        <translation>すべての項目を学習しました。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>読み込み中...</translation>
    </message>
    <message>
        <source>Krecord error!</source>
        <translation>項目にエラーがあります。</translation>
    </message>
    <message>
        <source>Not support this question type!</source>
        <translation>この問題形式には対応していません。</translation>
    </message>
    <message>
        <source>Level:</source>
        <translation>レベル：</translation>
    </message>
    <message>
        <source>Difficulty:</source>
        <translation>難易度：</translation>
    </message>
    <message>
        <source>Learn finished. Do you want to continue learn?</source>
        <translation>学習が完了しました。続けて学習しますか？</translation>
    </message>
    <message>
        <source>Show Answer</source>
        <translation>答えを表示</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>ショートカット：スペース</translation>
    </message>
    <message>
        <source>Known</source>
        <translation>わかる</translation>
    </message>
    <message>
        <source>hotKey: N;Z</source>
        <translation>ショートカット：N;Z</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>わからない</translation>
    </message>
    <message>
        <source>hotKey: M;X</source>
        <translation>ショートカット：M;X</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>hotKey: .</source>
        <translation>ショートカット：.</translation>
    </message>
    <message>
        <source>Toolbar align</source>
        <translation>ツールバーの位置</translation>
    </message>
    <message>
        <source>Toolbar align tip</source>
        <translation>ツールバーの位置を切り替えます</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次へ</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>正解</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>不正解</translation>
    </message>
    <message>
        <source>Forget2</source>
        <translation>わから
ない</translation>
    </message>
    <message>
        <source>Hide Answer</source>
        <translation>答えを隠す</translation>
    </message>
    <message>
        <source>hotKey: Ctrl+N;Ctrl+Z</source>
        <translation>ショートカット：Ctrl+N;Ctrl+Z</translation>
    </message>
    <message>
        <source>hotKey: Ctrl+M;Ctrl+X</source>
        <translation>ショートカット：Ctrl+M;Ctrl+X</translation>
    </message>
    <message>
        <source>The items to study could not be read, so nothing was learned.</source>
        <translation>学習する項目を読み込めなかったため、何も学習していません。</translation>
    </message>
</context>
<context>
    <name>LoginSheet</name>
    <message>
        <source>Login</source>
        <translation>ログイン</translation>
    </message>
    <message>
        <source>Check Code</source>
        <translation>確認コード</translation>
    </message>
    <message>
        <source>The Email of register-confirm has been Send</source>
        <translation>登録確認メールを送信しました</translation>
    </message>
    <message>
        <source>Can&apos;t login server, continue offline?</source>
        <translation>サーバーにログインできません。オフラインで続けますか？</translation>
    </message>
    <message>
        <source>Please input your e-mail address.</source>
        <translation>メールアドレスを入力してください。</translation>
    </message>
    <message>
        <source>Please input your password.</source>
        <translation>パスワードを入力してください。</translation>
    </message>
</context>
<context>
    <name>MainSheet</name>
    <message>
        <source>The notebook is for accounts only. Sign in to keep words in it.</source>
        <translation>単語帳はアカウント専用です。単語を追加するにはログインしてください。</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>ホーム</translation>
    </message>
    <message>
        <source>You are in the offline login status, does not download the file.</source>
        <translation>オフラインでログインしているため、ファイルをダウンロードできません。</translation>
    </message>
    <message>
        <source>Nothing was added to the notebook: it could not be saved on this computer.</source>
        <translation>単語帳に追加できませんでした：このコンピューターに保存できませんでした。</translation>
    </message>
    <message>
        <source>Nothing was added to the notebook: the disk that holds %1 is full. Please free some space, then try again.</source>
        <translation>単語帳に追加できませんでした：%1 のあるディスクがいっぱいです。空き容量を増やしてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Can not add note: notes you removed count towards the notebook&apos;s limit of %1 until the next sync. Sync to make room for new notes.</source>
        <translation>単語帳に追加できません。削除した単語も次の同期までは単語帳の上限 %1 件に数えられます。同期すると空きができます。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Bookapp List</source>
        <translation>ブックアプリ一覧</translation>
    </message>
    <message>
        <source>Notebook</source>
        <translation>単語帳</translation>
    </message>
    <message>
        <source>More software</source>
        <translation>ほかのソフト</translation>
    </message>
    <message>
        <source>Book List</source>
        <translation>ブック一覧</translation>
    </message>
    <message>
        <source>exam</source>
        <translation>テスト</translation>
    </message>
    <message>
        <source>evaluate</source>
        <translation>語彙力測定</translation>
    </message>
    <message>
        <source>dict</source>
        <translation>辞書</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>ログ</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>同期</translation>
    </message>
    <message>
        <source>The book %1 need download from server</source>
        <translation>ブック %1 をサーバーからダウンロードする必要があります</translation>
    </message>
    <message>
        <source>No item in this book.</source>
        <translation>このブックには項目がありません。</translation>
    </message>
    <message>
        <source>You have not completed entries in this books.</source>
        <translation>このブックには完了した項目がありません。</translation>
    </message>
    <message>
        <source>You do not have to learn the course entry.</source>
        <translation>このブックにはまだ学習した項目がありません。先に学習してください。</translation>
    </message>
    <message>
        <source>%1 exams history</source>
        <translation>%1 のテスト履歴</translation>
    </message>
    <message>
        <source>Syncing user info, please wait...</source>
        <translation>ユーザー情報を同期しています。しばらくお待ちください...</translation>
    </message>
    <message>
        <source>sync failed ,please check network and try again.</source>
        <translation>同期に失敗しました。ネットワークを確認してもう一度お試しください。</translation>
    </message>
    <message>
        <source>It&apos;s syncing with server, Are you sure to logout?</source>
        <translation>サーバーと同期中です。ログアウトしますか？</translation>
    </message>
    <message>
        <source>please login again.</source>
        <translation>もう一度ログインしてください。</translation>
    </message>
    <message>
        <source>Please does not sync.</source>
        <translation>同期したばかりです。</translation>
    </message>
    <message>
        <source>Please try %1 seconds later.</source>
        <translation>%1 秒後にもう一度お試しください。</translation>
    </message>
    <message>
        <source>sync failed ,please relogin and try again.</source>
        <translation>同期に失敗しました。ログインし直してもう一度お試しください。</translation>
    </message>
    <message>
        <source>import user data from visitor?</source>
        <translation>ゲストのユーザーデータをインポートしますか？</translation>
    </message>
    <message>
        <source>The visitor&apos;s data could not be imported.</source>
        <translation>ゲストのデータをインポートできませんでした。</translation>
    </message>
    <message>
        <source>It&apos;s syncing with server, Are you sure to exit?</source>
        <translation>サーバーと同期中です。終了しますか？</translation>
    </message>
    <message>
        <source>Pack is not downloaded, Are you sure to download?</source>
        <translation>パックがダウンロードされていません。ダウンロードしますか？</translation>
    </message>
    <message>
        <source>Download Pack</source>
        <translation>パックをダウンロード</translation>
    </message>
    <message>
        <source>No default book for this kbase</source>
        <translation>このナレッジベースには既定のブックがありません</translation>
    </message>
    <message>
        <source>No new item need to study</source>
        <translation>学習する新しい項目はありません</translation>
    </message>
    <message>
        <source>The book need download from server</source>
        <translation>このブックはサーバーからダウンロードする必要があります</translation>
    </message>
    <message>
        <source>%1 estvocabs history</source>
        <translation>%1 の測定履歴</translation>
    </message>
    <message>
        <source>Database version is old. Please update!</source>
        <translation>データベースのバージョンが古いです。更新してください！</translation>
    </message>
    <message>
        <source>Update Tip</source>
        <translation>更新のお知らせ</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>更新を確認</translation>
    </message>
    <message>
        <source>Database updated.</source>
        <translation>データベースを更新しました。</translation>
    </message>
    <message>
        <source>Data Update</source>
        <translation>データ更新</translation>
    </message>
    <message>
        <source>User information</source>
        <translation>ユーザー情報</translation>
    </message>
    <message>
        <source>Base data</source>
        <translation>基本データ</translation>
    </message>
    <message>
        <source>Learning data</source>
        <translation>学習データ</translation>
    </message>
    <message>
        <source>Book list</source>
        <translation>ブックリスト</translation>
    </message>
    <message>
        <source>Book apps</source>
        <translation>ブックアプリ</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>パック</translation>
    </message>
    <message>
        <source>Pack list</source>
        <translation>パックリスト</translation>
    </message>
    <message>
        <source>Linked items</source>
        <translation>関連項目</translation>
    </message>
    <message>
        <source>no answer from the server</source>
        <translation>サーバーから応答がありません</translation>
    </message>
    <message>
        <source>the server answered with an error</source>
        <translation>サーバーがエラーを返しました</translation>
    </message>
    <message>
        <source>the server&apos;s answer could not be used</source>
        <translation>サーバーの応答を利用できません</translation>
    </message>
    <message>
        <source>Sync keeps your learning on the server and needs an account.
Please sign in or register first.</source>
        <translation>同期は学習記録をサーバーに保存するため、アカウントが必要です。
先にログインまたは登録してください。</translation>
    </message>
    <message>
        <source>Changing the password needs an account: please sign in or register first.</source>
        <translation>パスワードの変更にはアカウントが必要です。先にログインまたは登録してください。</translation>
    </message>
    <message>
        <source>Sync finished.</source>
        <translation>同期が完了しました。</translation>
    </message>
    <message>
        <source>Sync failed: the disk is full. Please free some space and sync again.</source>
        <translation>同期に失敗しました：ディスクがいっぱいです。空き容量を増やしてからもう一度同期してください。</translation>
    </message>
    <message>
        <source>Sync failed: what the server sent could not be saved on this computer.</source>
        <translation>同期に失敗しました：サーバーから届いたデータをこのコンピューターに保存できませんでした。</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>it could not be written</source>
        <translation>書き込めませんでした</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <comment>which part of a sync failed: why</comment>
        <translation>%1：%2。</translation>
    </message>
    <message>
        <source>The answers you just gave could not be saved: the disk is full. They are kept while the program runs: free some space, then press OK to save them.</source>
        <translation>先ほどの解答を保存できませんでした：ディスクがいっぱいです。プログラムの実行中は保持されます。空き容量を増やしてから「OK」を押すと保存します。</translation>
    </message>
    <message>
        <source>The answers you just gave could not be saved on this computer. They are kept while the program runs: press OK to try again.</source>
        <translation>先ほどの解答をこのコンピューターに保存できませんでした。プログラムの実行中は保持されます。「OK」を押すともう一度保存します。</translation>
    </message>
    <message>
        <source>Some answers could not be saved: the disk is full. If the program closes now, they are lost. Close anyway?</source>
        <translation>一部の解答を保存できませんでした：ディスクがいっぱいです。今プログラムを閉じると失われます。それでも閉じますか？</translation>
    </message>
    <message>
        <source>Some answers could not be saved on this computer. If the program closes now, they are lost. Close anyway?</source>
        <translation>一部の解答をこのコンピューターに保存できませんでした。今プログラムを閉じると失われます。それでも閉じますか？</translation>
    </message>
</context>
<context>
    <name>NormalQuestion</name>
    <message>
        <source>hotKey: R/r</source>
        <translation>ショートカット：R/r</translation>
    </message>
</context>
<context>
    <name>PlaySheet</name>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>auto_order</source>
        <translation>順番に再生</translation>
    </message>
    <message>
        <source>random_order</source>
        <translation>ランダム再生</translation>
    </message>
    <message>
        <source>reverse_order</source>
        <translation>逆順に再生</translation>
    </message>
    <message>
        <source>first record</source>
        <translation>最初の項目</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + Home</source>
        <translation>ショートカット：Ctrl + Home</translation>
    </message>
    <message>
        <source>previous record</source>
        <translation>前の項目</translation>
    </message>
    <message>
        <source>hotKey: Key_Left</source>
        <translation>ショートカット：←</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>ショートカット：スペース</translation>
    </message>
    <message>
        <source>next record</source>
        <translation>次の項目</translation>
    </message>
    <message>
        <source>hotKey: Key_Right</source>
        <translation>ショートカット：→</translation>
    </message>
    <message>
        <source>last record</source>
        <translation>最後の項目</translation>
    </message>
    <message>
        <source>hotKey: Ctrl + End</source>
        <translation>ショートカット：Ctrl + End</translation>
    </message>
    <message>
        <source>loop</source>
        <translation>ループ</translation>
    </message>
    <message>
        <source>interval</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>play order</source>
        <translation>再生順</translation>
    </message>
    <message>
        <source>close player</source>
        <translation>プレーヤーを閉じる</translation>
    </message>
    <message>
        <source>Cancel loop</source>
        <translation>ループ解除</translation>
    </message>
    <message>
        <source>Play finished.</source>
        <translation>再生が終わりました。</translation>
    </message>
    <message>
        <source>voice file not exists in local machine.</source>
        <translation>このコンピューターに音声ファイルがありません。</translation>
    </message>
    <message>
        <source>No loop</source>
        <translation>ループしない</translation>
    </message>
    <message>
        <source>interval %1 second</source>
        <translation>間隔 %1 秒</translation>
    </message>
</context>
<context>
    <name>ProductInfoSheet</name>
    <message>
        <source>Product Information</source>
        <translation>製品情報</translation>
    </message>
</context>
<context>
    <name>QDialogButtonBox2222</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>すべて保存</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>Yes to All</source>
        <translation>すべてはい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>No to All</source>
        <translation>すべていいえ</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>無視</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>破棄</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>既定値に戻す</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
</context>
<context>
    <name>QuestionBase</name>
    <message>
        <source>Click here to hide the answer</source>
        <translation>ここをクリックすると答えを隠します</translation>
    </message>
    <message>
        <source>hotKey: space</source>
        <translation>ショートカット：スペース</translation>
    </message>
    <message>
        <source>hotKey: Ctrl+R</source>
        <translation>ショートカット：Ctrl+R</translation>
    </message>
    <message>
        <source>hotKey: R/r</source>
        <translation>ショートカット：R/r</translation>
    </message>
    <message>
        <source>Auto read</source>
        <translation>自動読み上げ</translation>
    </message>
    <message>
        <source>question type</source>
        <translation>問題形式</translation>
    </message>
    <message>
        <source>set qtype and answer to question.</source>
        <translation>この問題の形式と出題方向を設定します。</translation>
    </message>
    <message>
        <source>remember</source>
        <translation>覚える</translation>
    </message>
    <message>
        <source>notebook</source>
        <translation>単語帳</translation>
    </message>
    <message>
        <source>Automatically set the type</source>
        <translation>問題形式を自動で選ぶ</translation>
    </message>
    <message>
        <source>Always use multiple choice questions</source>
        <translation>常に選択問題にする</translation>
    </message>
    <message>
        <source>Always use the form of Questions and Answers</source>
        <translation>常に一問一答にする</translation>
    </message>
    <message>
        <source>Always use listening form</source>
        <translation>常にリスニング問題にする</translation>
    </message>
    <message>
        <source>Always use listening choice form</source>
        <translation>常にリスニング選択問題にする</translation>
    </message>
    <message>
        <source>Always use dictation form</source>
        <translation>常にディクテーションにする</translation>
    </message>
    <message>
        <source>Automatically question</source>
        <translation>出題方向を自動で選ぶ</translation>
    </message>
    <message>
        <source>Always question to answer</source>
        <translation>常に問題から答えを問う</translation>
    </message>
    <message>
        <source>Always answer to question</source>
        <translation>常に答えから問題を問う</translation>
    </message>
    <message>
        <source>added to mems.</source>
        <translation>学習に追加しました。</translation>
    </message>
    <message>
        <source>removed from notebook.</source>
        <translation>単語帳から削除しました。</translation>
    </message>
    <message>
        <source>added to notebook.</source>
        <translation>単語帳に追加しました。</translation>
    </message>
    <message>
        <source>dict answer</source>
        <translation>辞書の訳</translation>
    </message>
    <message>
        <source>mem methord</source>
        <translation>覚え方</translation>
    </message>
    <message>
        <source>illustrative sentence</source>
        <translation>例文</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>ノート</translation>
    </message>
</context>
<context>
    <name>ReciteQuestion</name>
    <message>
        <source>Author: </source>
        <translation>作成者：</translation>
    </message>
</context>
<context>
    <name>RecoverPasswordSheet</name>
    <message>
        <source>Reset Password</source>
        <translation>パスワードの再設定</translation>
    </message>
    <message>
        <source>reset password email also send.</source>
        <translation>パスワード再設定のメールを送信しました。</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>パスワード：</translation>
    </message>
    <message>
        <source>Confirm Password:</source>
        <translation>パスワードの確認：</translation>
    </message>
    <message>
        <source>Ticket Code:</source>
        <translation>メールのリセットコード：</translation>
    </message>
    <message>
        <source>Please input check code.</source>
        <translation>確認コードを入力してください。</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>Tip: email may delayed, or in junk folder.</source>
        <translation>ヒント：メールが遅れて届くことや、迷惑メールフォルダーに入ることがあります。</translation>
    </message>
    <message>
        <source>Tip: the link in email will expired in 24 hours.</source>
        <translation>ヒント：メールのリンクの有効期限は 24 時間です。</translation>
    </message>
    <message>
        <source>Recover Password successfully.</source>
        <translation>パスワードを再設定しました。</translation>
    </message>
</context>
<context>
    <name>RegisterSheet</name>
    <message>
        <source>Invalid Email Adress</source>
        <translation>メールアドレスが正しくありません</translation>
    </message>
    <message>
        <source>Wrong Password</source>
        <translation>パスワードは 6～16 文字にしてください</translation>
    </message>
    <message>
        <source>Wrong Confirm Password</source>
        <translation>確認用パスワードが一致しません</translation>
    </message>
    <message>
        <source>Please Input Check Code</source>
        <translation>確認コードを入力してください</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>登録</translation>
    </message>
    <message>
        <source>Service Items</source>
        <translation>利用規約</translation>
    </message>
</context>
<context>
    <name>SettingSheet</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Product Information</source>
        <translation>製品情報</translation>
    </message>
    <message>
        <source>Cancel authorization successfully!</source>
        <translation>認証を解除しました。</translation>
    </message>
    <message>
        <source>Not authorization!</source>
        <translation>認証されていません。</translation>
    </message>
    <message>
        <source>User feedback - %1 %2 version</source>
        <translation>ご意見 - %1 %2 版</translation>
    </message>
    <message>
        <source>We neen your feedback{BR}Thank you for your questions and suggestions to %1.{BR}{BR}%2</source>
        <translation>ご意見をお聞かせください{BR}%1 へのご質問・ご提案をありがとうございます。{BR}{BR}%2</translation>
    </message>
    <message>
        <source>mailto:?subject=Learn with %2&amp;body=Hello,{BR}{BR}%1 learns with %2 and invites you to join.{BR}Invitation code: %3{BR}{BR}%4</source>
        <translation>mailto:?subject=%2 で一緒に学習しましょう&amp;body=こんにちは。{BR}{BR}%1 さんが %2 で学習しています。あなたも参加しませんか。{BR}招待コード：%3{BR}{BR}%4</translation>
    </message>
    <message>
        <source>mailto:?subject=Learn with %1&amp;body=Hello,{BR}{BR}I learn with %1 and invite you to join.{BR}{BR}%2</source>
        <translation>mailto:?subject=%1 で一緒に学習しましょう&amp;body=こんにちは。{BR}{BR}%1 で学習しています。あなたも参加しませんか。{BR}{BR}%2</translation>
    </message>
</context>
<context>
    <name>StudyOptionSheet</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Please choose the option of play</source>
        <translation>再生する項目を選んでください</translation>
    </message>
    <message>
        <source>Please choose the option of learn</source>
        <translation>学習する項目を選んでください</translation>
    </message>
    <message>
        <source>play all items(%1)</source>
        <translation>すべての項目を再生（%1）</translation>
    </message>
    <message>
        <source>learn all items(%1)</source>
        <translation>すべての項目を学習（%1）</translation>
    </message>
    <message>
        <source>review all items(%1) of rank</source>
        <translation>このランクの項目をすべて復習（%1）</translation>
    </message>
    <message>
        <source>review the items to be reviewed(%1)</source>
        <translation>復習予定の項目を復習（%1）</translation>
    </message>
    <message>
        <source>play unlearned items(%1)</source>
        <translation>未学習の項目を再生（%1）</translation>
    </message>
    <message>
        <source>play learned items(%1)</source>
        <translation>学習済みの項目を再生（%1）</translation>
    </message>
    <message>
        <source>review the items (%1)</source>
        <translation>項目を復習（%1）</translation>
    </message>
    <message>
        <source>learn new and review(%1)</source>
        <translation>新しい項目の学習と復習（%1）</translation>
    </message>
    <message>
        <source>learn new items(%1)</source>
        <translation>新しい項目を学習（%1）</translation>
    </message>
    <message>
        <source>no item for play.</source>
        <translation>再生できる項目がありません。</translation>
    </message>
    <message>
        <source>no item for learn.</source>
        <translation>学習できる項目がありません。</translation>
    </message>
</context>
<context>
    <name>ThumbnailList</name>
    <message>
        <source>previous page</source>
        <translation>前のページ</translation>
    </message>
    <message>
        <source>next page</source>
        <translation>次のページ</translation>
    </message>
</context>
<context>
    <name>TovMainWindow</name>
    <message>
        <source>Initializing...</source>
        <translation>初期化しています...</translation>
    </message>
    <message>
        <source> (Beta Version %1)</source>
        <translation> (ベータ版 %1)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>スキン</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Learn Help</source>
        <translation>学習ヘルプ</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>公式サイト</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>フォント</translation>
    </message>
    <message>
        <source>Choose Font...</source>
        <translation>フォントを選択...</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>既定に戻す</translation>
    </message>
    <message>
        <source>Extra Large</source>
        <translation>特大</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Samll</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Extra Small</source>
        <translation>特小</translation>
    </message>
    <message>
        <source>randomized skin</source>
        <translation>ランダムなスキン</translation>
    </message>
</context>
<context>
    <name>TovQwtPlot</name>
    <message>
        <source>Unit: Minute</source>
        <translation>単位：分</translation>
    </message>
    <message>
        <source>Unit: Hours</source>
        <translation>単位：時間</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>時間：</translation>
    </message>
    <message>
        <source>Learn value:</source>
        <translation>学習数：</translation>
    </message>
    <message>
        <source>Review value:</source>
        <translation>復習数：</translation>
    </message>
    <message>
        <source>Finished Value:</source>
        <translation>完了数：</translation>
    </message>
    <message>
        <source>The</source>
        <translation>第</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>週</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>分</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>秒</translation>
    </message>
</context>
<context>
    <name>TovSkin</name>
    <message>
        <source>Default Skin</source>
        <translation>システムの枠</translation>
    </message>
</context>
<context>
    <name>TovTitleBar</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
</context>
<context>
    <name>UpdateWindowClass</name>
    <message>
        <source>orviUpdateWindow</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>後で通知する</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>今すぐ更新</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>名前を付けて保存...</translation>
    </message>
    <message>
        <source>Save Updates...</source>
        <translation>更新を保存...</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation>再ダウンロード</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Update Finished</source>
        <translation>更新が完了しました</translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation>お使いのバージョンは最新です。</translation>
    </message>
    <message>
        <source>Downloading updates, please wait...</source>
        <translation>更新をダウンロードしています。しばらくお待ちください...</translation>
    </message>
    <message>
        <source>Download finished, install now or not?</source>
        <translation>ダウンロードが完了しました。今すぐインストールしますか？</translation>
    </message>
</context>
<context>
    <name>UserPasswordDialog</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>ユーザー名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
</context>
<context>
    <name>Vok</name>
    <message>
        <source>No program was found to open this address. You can open it yourself:</source>
        <translation>このアドレスを開くプログラムが見つかりません。ご自身で開いてください：</translation>
    </message>
</context>
<context>
    <name>VokBookBarView</name>
    <message>
        <source>Learn</source>
        <translation>学習</translation>
    </message>
    <message>
        <source>Read Book</source>
        <translation>ブックを読む</translation>
    </message>
    <message>
        <source>intro</source>
        <translation>紹介</translation>
    </message>
    <message>
        <source>Download Voice Pack</source>
        <translation>音声パックをダウンロード</translation>
    </message>
    <message>
        <source>Download Pack</source>
        <translation>パックをダウンロード</translation>
    </message>
    <message>
        <source>Delete from Favorite</source>
        <translation>お気に入りから削除</translation>
    </message>
    <message>
        <source>Add to Favorite</source>
        <translation>お気に入りに追加</translation>
    </message>
    <message>
        <source>This book is included in &quot;%1&quot;, this package consists of %2 books,%3 sub-books.</source>
        <translation>このブックは「%1」に含まれています。このパックには %2 冊のブックと %3 冊のサブブックがあります。</translation>
    </message>
    <message>
        <source>Books Pack: %1</source>
        <translation>ブックパック：%1</translation>
    </message>
    <message>
        <source>Voices Pack: %1</source>
        <translation>音声パック：%1</translation>
    </message>
    <message>
        <source>Add to Favorite successfully</source>
        <translation>お気に入りに追加しました</translation>
    </message>
    <message>
        <source>Delete from Favorite successfully</source>
        <translation>お気に入りから削除しました</translation>
    </message>
</context>
<context>
    <name>VokBookListSheet</name>
    <message>
        <source>Notebook</source>
        <translation>単語帳</translation>
    </message>
    <message>
        <source>Bookapp List</source>
        <translation>ブックアプリ一覧</translation>
    </message>
    <message>
        <source>All Books</source>
        <translation>すべてのブック</translation>
    </message>
    <message>
        <source>Used Books</source>
        <translation>使用したブック</translation>
    </message>
    <message>
        <source>Favorite Books</source>
        <translation>お気に入りのブック</translation>
    </message>
    <message>
        <source>Packs</source>
        <translation>パック</translation>
    </message>
    <message>
        <source>Downloaded packs</source>
        <translation>ダウンロード済みのパック</translation>
    </message>
    <message>
        <source>UnDownloaded packs</source>
        <translation>未ダウンロードのパック</translation>
    </message>
    <message>
        <source>Notebook (for accounts only)</source>
        <translation>単語帳（アカウント専用）</translation>
    </message>
</context>
<context>
    <name>VokBookListView</name>
    <message>
        <source>Sub Book List</source>
        <translation>サブブック一覧</translation>
    </message>
    <message>
        <source>Learn Chart</source>
        <translation>学習グラフ</translation>
    </message>
</context>
<context>
    <name>VokBooks</name>
    <message>
        <source>Author: %1</source>
        <translation>作成者：%1</translation>
    </message>
    <message>
        <source>Item count: %1</source>
        <translation>項目数：%1</translation>
    </message>
    <message>
        <source>Item count: %1 (%2)</source>
        <translation>項目数：%1（%2）</translation>
    </message>
    <message>
        <source>Sub books: %1</source>
        <translation>サブブック：%1</translation>
    </message>
</context>
<context>
    <name>VokChartsLoader</name>
    <message>
        <source>The chart cannot be shown: the charts library is not available (%1).</source>
        <translation>このグラフを表示できません：グラフライブラリを利用できません（%1）。</translation>
    </message>
</context>
<context>
    <name>VokDataMigrate</name>
    <message>
        <source>migrate mems data...</source>
        <translation>学習データを移行しています...</translation>
    </message>
    <message>
        <source>migrate favbooks data...</source>
        <translation>お気に入りのブックを移行しています...</translation>
    </message>
    <message>
        <source>migrate usedbooks data...</source>
        <translation>使用したブックを移行しています...</translation>
    </message>
    <message>
        <source>migrate user data...</source>
        <translation>ユーザーデータを移行しています...</translation>
    </message>
    <message>
        <source>migrate memstat data...</source>
        <translation>学習統計を移行しています...</translation>
    </message>
    <message>
        <source>The old database cannot be opened: %1</source>
        <translation>以前のデータベースを開けません：%1</translation>
    </message>
    <message>
        <source>The user database cannot be written: %1</source>
        <translation>ユーザーデータベースに書き込めません：%1</translation>
    </message>
    <message>
        <source>The copy was stopped.</source>
        <translation>コピーを中止しました。</translation>
    </message>
    <message>
        <source>The copy cannot be committed: %1</source>
        <translation>コピーを確定できません：%1</translation>
    </message>
    <message>
        <source>%1 cannot be read from the old database.</source>
        <translation>以前のデータベースから %1 を読み込めません。</translation>
    </message>
    <message>
        <source>%1 cannot be read from the old database: %2</source>
        <translation>以前のデータベースから %1 を読み込めません：%2</translation>
    </message>
    <message>
        <source>migrate mems data(%1/%2)</source>
        <translation>学習データを移行しています（%1/%2）</translation>
    </message>
    <message>
        <source>%1 is missing from the user database.</source>
        <translation>ユーザーデータベースに %1 がありません。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 に書き込めません：%2</translation>
    </message>
    <message>
        <source>userprefs cannot be written: %1</source>
        <translation>ユーザー設定を書き込めません：%1</translation>
    </message>
    <message>
        <source>The mem sync time cannot be stored.</source>
        <translation>学習データの同期時刻を保存できません。</translation>
    </message>
</context>
<context>
    <name>VokDataSyncController</name>
    <message>
        <source>sync end</source>
        <translation>同期が終わりました</translation>
    </message>
    <message>
        <source>can&apos;t connect server ,please check network and try again.</source>
        <translation>サーバーに接続できません。ネットワークを確認してもう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>VokDatabase</name>
    <message>
        <source>The database file is wrong, Are you sure to recreate it?</source>
        <translation>データベースファイルが正しくありません。作り直しますか？</translation>
    </message>
    <message>
        <source>The learning data file %1</source>
        <translation>学習データのファイル %1</translation>
    </message>
    <message>
        <source>The notebook file %1</source>
        <translation>単語帳のファイル %1</translation>
    </message>
    <message>
        <source>The program&apos;s data file %1</source>
        <translation>プログラムのデータファイル %1</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place: what was synced comes back from the server at the next sync, and the answers not yet synced that can still be read are brought over from the kept file.</source>
        <translation>%1 は壊れていて使えません。元のファイルは %2 として残し、新しいファイルに置き換えました。同期済みのデータは次の同期でサーバーから戻り、まだ同期していない解答のうち読み出せるものは残したファイルから新しいファイルに移します。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place: notes that were synced come back from the server at the next sync, and notes not yet synced stay in the kept file.</source>
        <translation>%1 は壊れていて使えません。元のファイルは %2 として残し、新しいファイルに置き換えました。同期済みのノートは次の同期でサーバーから戻り、まだ同期していないノートは残したファイルの中にあります。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its place, filled from the server at the next sync.</source>
        <translation>%1 は壊れていて使えません。元のファイルは %2 として残し、新しいファイルに置き換えました。次の同期でサーバーから埋め直します。</translation>
    </message>
    <message>
        <source>%1 could not be opened: the disk that holds %2 is full. Please free some space, then start the program again.</source>
        <translation>%1 を開けませんでした：%2 のあるディスクがいっぱいです。空き容量を増やしてから、プログラムを起動し直してください。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used, and there is no room to keep a copy of it: the disk that holds %2 is full. Please free some space, then start the program again.</source>
        <translation>%1 は壊れていて使えず、その写しを残す空きもありません：%2 のあるディスクがいっぱいです。空き容量を増やしてから、プログラムを起動し直してください。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used, and it could not be moved aside. Please move or rename it, then start the program again.</source>
        <translation>%1 は壊れていて使えず、別の場所に移すこともできませんでした。ファイルを移動するか名前を変えてから、プログラムを起動し直してください。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, but no new file could be made in its place: the disk that holds %3 is full. Please free some space, then start the program again.</source>
        <translation>%1 は壊れていて使えません。元のファイルは %2 として残しましたが、代わりの新しいファイルを作れませんでした：%3 のあるディスクがいっぱいです。空き容量を増やしてから、プログラムを起動し直してください。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be used. It has been kept as %2, but no new file could be made in its place. Please start the program again.</source>
        <translation>%1 は壊れていて使えません。元のファイルは %2 として残しましたが、代わりの新しいファイルを作れませんでした。プログラムを起動し直してください。</translation>
    </message>
</context>
<context>
    <name>VokHelpSheet</name>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
</context>
<context>
    <name>VokHistoryPlot</name>
    <message>
        <source>No records yet</source>
        <translation>記録はまだありません</translation>
    </message>
</context>
<context>
    <name>VokKbases</name>
    <message>
        <source>Learning</source>
        <translation>学習中</translation>
    </message>
    <message>
        <source>Almost</source>
        <translation>もう少し</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Known</source>
        <translation>既知</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>Tobe remember</source>
        <translation>要学習</translation>
    </message>
    <message>
        <source>NoLearned</source>
        <translation>未学習</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>無視</translation>
    </message>
    <message>
        <source>Emphasis</source>
        <translation>重点</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
</context>
<context>
    <name>VokKrecordModel</name>
    <message>
        <source>Question</source>
        <translation>問題</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>答え</translation>
    </message>
    <message>
        <source>add time:%1 (%2)</source>
        <translation>追加日時：%1（%2）</translation>
    </message>
</context>
<context>
    <name>VokKrecordView</name>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>added to notebook.</source>
        <translation>単語帳に追加しました。</translation>
    </message>
    <message>
        <source>removed from notebook.</source>
        <translation>単語帳から削除しました。</translation>
    </message>
    <message>
        <source>Batch mark as</source>
        <translation>まとめて設定</translation>
    </message>
    <message>
        <source>Mark %1 items</source>
        <translation>%1 個の項目を設定</translation>
    </message>
    <message>
        <source>Max check count is %1.</source>
        <translation>選択できるのは最大 %1 個です。</translation>
    </message>
    <message>
        <source>The marks could not be saved; the items keep their ranks.</source>
        <translation>設定を保存できませんでした。項目のランクは変わりません。</translation>
    </message>
</context>
<context>
    <name>VokLearnFinishedDialog</name>
    <message>
        <source>Congratulations!</source>
        <translation>おめでとうございます！</translation>
    </message>
    <message>
        <source>Learn finished. Do you want to continue learn?</source>
        <translation>学習が完了しました。続けて学習しますか？</translation>
    </message>
    <message>
        <source>Continue Learn</source>
        <translation>学習を続ける</translation>
    </message>
    <message>
        <source>Finish Learn</source>
        <translation>学習を終了</translation>
    </message>
</context>
<context>
    <name>VokLearnFinishingDialog</name>
    <message>
        <source>Notes: You can continue to study/review at anytime, but the sooner the better memory review</source>
        <translation>ヒント：学習や復習はいつでも続けられますが、早めに復習するほど記憶に残ります</translation>
    </message>
    <message>
        <source>More learning software</source>
        <translation>ほかの学習ソフト</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>You have &lt;b&gt;%1&lt;/b&gt; items need to study/review, please confirm if you want to end study?</source>
        <translation>学習・復習が必要な項目があと &lt;b&gt;%1&lt;/b&gt; 個あります。学習を終了しますか？</translation>
    </message>
</context>
<context>
    <name>VokLicenseSheet</name>
    <message>
        <source>license view</source>
        <translation>使用許諾契約</translation>
    </message>
</context>
<context>
    <name>VokLogSheet</name>
    <message>
        <source>log view</source>
        <translation>ログ</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>ログを消去</translation>
    </message>
</context>
<context>
    <name>VokMigrateProgress</name>
    <message>
        <source>begin migrate data...</source>
        <translation>データの移行を開始しています...</translation>
    </message>
    <message>
        <source>The data of the previous version could not be migrated; it is kept and will be tried again at the next login.
%1</source>
        <translation>以前のバージョンのデータを移行できませんでした。データは保持され、次回のログイン時にもう一度移行します。
%1</translation>
    </message>
</context>
<context>
    <name>VokPackDetailSheet</name>
    <message>
        <source>This book package consists of %1 books,%2 sub-books.</source>
        <translation>このパックには %1 冊のブックと %2 冊のサブブックがあります。</translation>
    </message>
    <message>
        <source>Books Pack: %1</source>
        <translation>ブックパック：%1</translation>
    </message>
    <message>
        <source>Voices Pack: %1</source>
        <translation>音声パック：%1</translation>
    </message>
    <message>
        <source>Download failed, please try again.</source>
        <translation>ダウンロードに失敗しました。もう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>VokPackDialog</name>
    <message>
        <source>Downloading pack...</source>
        <translation>パックをダウンロードしています...</translation>
    </message>
    <message>
        <source>Downloading pack(%1%)</source>
        <translation>パックをダウンロードしています（%1%）</translation>
    </message>
    <message>
        <source>Downloading pack(%1)</source>
        <translation>パックをダウンロードしています（%1）</translation>
    </message>
    <message>
        <source>Downloading error</source>
        <translation>ダウンロードエラー</translation>
    </message>
</context>
<context>
    <name>VokPackModel</name>
    <message>
        <source>Books Count: %1(include %2 sub books), size: %3</source>
        <translation>ブック数：%1（サブブック %2 冊を含む）、サイズ：%3</translation>
    </message>
</context>
<context>
    <name>VokRefusedAnswerNote</name>
    <message>
        <source>Too fast: not taken. Wait for the next question.</source>
        <translation>早すぎるため回答されませんでした。次の問題を待ってください。</translation>
    </message>
    <message>
        <source>Saving the answers so far: not taken. Answer again in a moment.</source>
        <translation>これまでの答えを保存中のため、受け付けませんでした。少し待ってから答えてください。</translation>
    </message>
</context>
<context>
    <name>VokRemindDialog</name>
    <message>
        <source>remind</source>
        <translation>リマインダー</translation>
    </message>
    <message>
        <source>Study</source>
        <translation>学習</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>復習</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>学習計画</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>need to study %1</source>
        <translation>学習待ち %1</translation>
    </message>
    <message>
        <source>need to review %1</source>
        <translation>復習待ち %1</translation>
    </message>
    <message>
        <source>need to study today %1</source>
        <translation>今日の残り時間 %1</translation>
    </message>
</context>
<context>
    <name>VokSession</name>
    <message>
        <source>no data from the server for %1 seconds</source>
        <translation>サーバーから %1 秒間データがありません</translation>
    </message>
    <message>
        <source>the transfer moved only %1 in %2 seconds</source>
        <translation>転送が %2 秒間に %1 しか進みません</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>サーバーの応答: %1</translation>
    </message>
    <message>
        <source>the reply ended after %1 of %2 bytes</source>
        <translation>応答は %2 バイト中 %1 バイトで途切れました</translation>
    </message>
    <message>
        <source>the reply would be larger than %1, more than such a reply can be</source>
        <translation>応答が %1 を超え、この種の応答としてありえない大きさです</translation>
    </message>
</context>
<context>
    <name>VokSessionController</name>
    <message>
        <source>statusCode</source>
        <translation>ステータスコード</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>ネットワークエラー</translation>
    </message>
    <message>
        <source>Register Succeed</source>
        <translation>登録しました</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>ログインに失敗しました</translation>
    </message>
    <message>
        <source>Get User Infomation Failed</source>
        <translation>ユーザー情報を取得できませんでした</translation>
    </message>
    <message>
        <source>Logout Failed</source>
        <translation>ログアウトに失敗しました</translation>
    </message>
    <message>
        <source>Get Invalid User Infomation</source>
        <translation>取得したユーザー情報が正しくありません</translation>
    </message>
    <message>
        <source>Wrong Password</source>
        <translation>パスワードが違います</translation>
    </message>
    <message>
        <source>The user information could not be saved on this computer.</source>
        <translation>ユーザー情報をこのコンピューターに保存できませんでした。</translation>
    </message>
    <message>
        <source>The user information could not be saved on this computer: the disk that holds %1 is full. Please free some space, then sign in.</source>
        <translation>ユーザー情報をこのコンピューターに保存できませんでした：%1 のあるディスクがいっぱいです。空き容量を増やしてから、ログインしてください。</translation>
    </message>
</context>
<context>
    <name>VokShareDlg</name>
    <message>
        <source>Share</source>
        <translation>共有</translation>
    </message>
    <message>
        <source>Share to:</source>
        <translation>共有先：</translation>
    </message>
    <message>
        <source>Sina Weibo</source>
        <translation>Weibo</translation>
    </message>
    <message>
        <source>remind me after one week</source>
        <translation>1 週間後に通知する</translation>
    </message>
    <message>
        <source>need learn %1 item, learned %2 item just now.</source>
        <translation>学習する項目 %1 個のうち、%2 個を学習しました。</translation>
    </message>
    <message>
        <source>VokStudy</source>
        <translation>Vok学習</translation>
    </message>
    <message>
        <source>exceed %1 char</source>
        <translation>%1 文字オーバー</translation>
    </message>
    <message>
        <source>remain %1 char</source>
        <translation>あと %1 文字</translation>
    </message>
    <message>
        <source>weibo text not exceed %1 char</source>
        <translation>投稿は %1 文字以内にしてください</translation>
    </message>
    <message>
        <source>weibo text must be not empty</source>
        <translation>投稿の内容を入力してください</translation>
    </message>
    <message>
        <source>send weibo successfully!</source>
        <translation>投稿しました。</translation>
    </message>
    <message>
        <source>send weibo failed!</source>
        <translation>投稿できませんでした。</translation>
    </message>
</context>
<context>
    <name>VokSheet</name>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>ホーム</translation>
    </message>
</context>
<context>
    <name>VokShortCutDialog</name>
    <message>
        <source>tip</source>
        <translation>ヒント</translation>
    </message>
    <message>
        <source>You can use the shortcut key answer: Number 1/2/3/4, Letter A/B/C/D.</source>
        <translation>ショートカットキーで解答できます：数字 1/2/3/4、英字 A/B/C/D。</translation>
    </message>
    <message>
        <source>Unknow Button: Space bar</source>
        <translation>「わからない」ボタン：スペースキー</translation>
    </message>
    <message>
        <source>Do not show this tip later.</source>
        <translation>今後このメッセージを表示しない</translation>
    </message>
</context>
<context>
    <name>VokStatView</name>
    <message>
        <source>learned count: (%1)</source>
        <translation>学習数：（%1）</translation>
    </message>
</context>
<context>
    <name>VokStatWidget</name>
    <message>
        <source>click to open krecord list</source>
        <translation>クリックすると項目一覧を開きます</translation>
    </message>
</context>
<context>
    <name>VokThermometer</name>
    <message>
        <source>&apos;C</source>
        <translation>℃</translation>
    </message>
</context>
<context>
    <name>VokTrendPatternSheet</name>
    <message>
        <source>Learn history</source>
        <translation>学習履歴</translation>
    </message>
</context>
<context>
    <name>VokUnits</name>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n日</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n時間</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n分</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n秒</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>two parts of one duration</comment>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>items of a list</comment>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>%1 ago</source>
        <translation>%1前</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
</context>
<context>
    <name>VokUpdateWindow</name>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>Find new version,update or not?</source>
        <translation>新しいバージョンがあります。更新しますか？</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>Importance:</source>
        <translation>重要度：</translation>
    </message>
    <message>
        <source>The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.
Please choose to directly install or re-download the update. Clicking &quot;Cancel&quot; button will exit the update wizard.</source>
        <translation>最新の更新はすでにこのコンピューターにダウンロードされています：更新パッケージ：%1、重要度：%2。
そのままインストールするか、もう一度ダウンロードするかを選んでください。「キャンセル」ボタンをクリックすると更新ウィザードを終了します。</translation>
    </message>
    <message>
        <source>Update Wizard</source>
        <translation>更新ウィザード</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>更新を確認しています...</translation>
    </message>
    <message>
        <source>Unable to connect validation server.
Please check your network connection.</source>
        <translation>認証サーバーに接続できません。
ネットワーク接続を確認してください。</translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation>お使いのバージョンは最新です。</translation>
    </message>
    <message>
        <source>Download failed!</source>
        <translation>ダウンロードに失敗しました。</translation>
    </message>
    <message>
        <source>Elapsed Time: %1</source>
        <translation>経過時間：%1</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>残り時間</translation>
    </message>
    <message>
        <source>Update failed.</source>
        <translation>更新に失敗しました。</translation>
    </message>
    <message>
        <source>Download error!</source>
        <translation>ダウンロードエラーが発生しました。</translation>
    </message>
    <message>
        <source>Unable to start the installation package.</source>
        <translation>インストールパッケージを起動できません。</translation>
    </message>
    <message>
        <source>Save File...</source>
        <translation>ファイルを保存...</translation>
    </message>
    <message>
        <source>Failed to save the installation files.</source>
        <translation>インストールファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>Are you sure to quit update wizard?</source>
        <translation>更新ウィザードを終了しますか？</translation>
    </message>
    <message>
        <source>%1 %2 is installed.</source>
        <translation>%1 %2 をインストールしました。</translation>
    </message>
    <message>
        <source>%1 is still running. Close it, then click &quot;Install&quot; again.</source>
        <translation>%1 はまだ実行中です。終了してから、もう一度「インストール」をクリックしてください。</translation>
    </message>
</context>
<context>
    <name>VokUpdateWindow22</name>
    <message>
        <source>Update installation needs to close %1. Click &quot;Cancel&quot; to install next time.</source>
        <translation>更新をインストールするには %1 を終了する必要があります。「キャンセル」をクリックすると次回インストールします。</translation>
    </message>
</context>
<context>
    <name>VokUserBanner</name>
    <message>
        <source>visitor</source>
        <translation>ゲスト</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>ログアウト</translation>
    </message>
    <message>
        <source>Visitor</source>
        <translation>ゲスト</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>ログイン</translation>
    </message>
</context>
<context>
    <name>VokUserRemind</name>
    <message>
        <source>no study</source>
        <translation>未学習</translation>
    </message>
    <message>
        <source>Click here choose more.</source>
        <translation>ここをクリックしてほかを選択</translation>
    </message>
    <message>
        <source>mission complete!</source>
        <translation>完了しました！</translation>
    </message>
    <message>
        <source>current tasks</source>
        <translation>今日のタスク</translation>
    </message>
    <message>
        <source>Tasks unknown: the learning data cannot be read.</source>
        <translation>タスク不明：学習データを読み込めません。</translation>
    </message>
</context>
<context>
    <name>VokUserinfoStat</name>
    <message>
        <source>none</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>less than our hour.</source>
        <translation>1 時間未満</translation>
    </message>
    <message>
        <source>toplist</source>
        <translation>ランキング</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>不明</translation>
    </message>
</context>
<context>
    <name>VokUsers</name>
    <message>
        <source>Normal User</source>
        <translation>一般ユーザー</translation>
    </message>
</context>
<context>
    <name>VokVolumeControl</name>
    <message>
        <source>Mute</source>
        <translation>ミュート</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
</context>
<context>
    <name>VokWebEngineLoader</name>
    <message>
        <source>This page cannot be shown: the web engine is not available (%1).</source>
        <translation>このページを表示できません：Web エンジンを利用できません（%1）。</translation>
    </message>
</context>
<context>
    <name>VokWeiboAuthDlg</name>
    <message>
        <source>Authorize</source>
        <translation>認証</translation>
    </message>
</context>
<context>
    <name>WebBottomBarSheet</name>
    <message>
        <source>About Us</source>
        <translation>会社概要</translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation>ヘルプセンター</translation>
    </message>
    <message>
        <source>Legal Notice</source>
        <translation>法的通知</translation>
    </message>
    <message>
        <source>Contact Us</source>
        <translation>お問い合わせ</translation>
    </message>
</context>
<context>
    <name>WebViewContainer</name>
    <message>
        <source>Loading...</source>
        <translation>読み込み中...</translation>
    </message>
</context>
<context>
    <name>currentBookWidget</name>
    <message>
        <source>Learn</source>
        <translation>学習</translation>
    </message>
</context>
<context>
    <name>dictView</name>
    <message>
        <source>Clear History</source>
        <translation>履歴を消去</translation>
    </message>
</context>
<context>
    <name>learnSettingSheet</name>
    <message>
        <source>Display the answer when first learning?</source>
        <translation>初めて学習するときに答えを表示しますか？</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>表示する</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>表示しない</translation>
    </message>
    <message>
        <source>New entries appear sequence</source>
        <translation>新しい項目の出題順</translation>
    </message>
    <message>
        <source>Original order</source>
        <translation>元の順序</translation>
    </message>
    <message>
        <source>Positive sequence</source>
        <translation>昇順</translation>
    </message>
    <message>
        <source>inverted order</source>
        <translation>降順</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>逆順</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>ランダム</translation>
    </message>
    <message>
        <source>Question order when review</source>
        <translation>復習時の出題順</translation>
    </message>
    <message>
        <source>Automatic sequence</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Difficult at first and easy afterwards</source>
        <translation>難しい順</translation>
    </message>
    <message>
        <source>Easy at first and difficult afterwards</source>
        <translation>易しい順</translation>
    </message>
    <message>
        <source>Random sequence</source>
        <translation>ランダム</translation>
    </message>
    <message>
        <source>Review program</source>
        <translation>復習プラン</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Quick learning</source>
        <translation>短期学習</translation>
    </message>
    <message>
        <source>Long-term learning</source>
        <translation>長期学習</translation>
    </message>
    <message>
        <source>When no</source>
        <translation>「わからない」のとき</translation>
    </message>
    <message>
        <source>Immediately</source>
        <translation>すぐに</translation>
    </message>
    <message>
        <source>1s</source>
        <translation>1 秒</translation>
    </message>
    <message>
        <source>2s</source>
        <translation>2 秒</translation>
    </message>
    <message>
        <source>3s</source>
        <translation>3 秒</translation>
    </message>
    <message>
        <source>4s</source>
        <translation>4 秒</translation>
    </message>
    <message>
        <source>5s</source>
        <translation>5 秒</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>When yes</source>
        <translation>「わかる」のとき</translation>
    </message>
</context>
<context>
    <name>loginsheet</name>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot; style=&quot;color:#d05f26&quot;&gt;Register&lt;a/&gt;</source>
        <translation>&lt;a href=&quot;#&quot; style=&quot;color:#d05f26&quot;&gt;新規登録&lt;a/&gt;</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>サーバー</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>メールアドレス</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>自動ログイン</translation>
    </message>
    <message>
        <source>Get the password back</source>
        <translation>パスワードを忘れた場合</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>ログイン</translation>
    </message>
    <message>
        <source>Visitor Login</source>
        <translation>ゲストログイン</translation>
    </message>
</context>
<context>
    <name>orviUpdateWindow</name>
    <message>
        <source>Remind Me Later</source>
        <translation>後で通知する</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>今すぐ更新</translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation>再ダウンロード</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>更新を確認しています...</translation>
    </message>
    <message>
        <source>Failed to connect Network, please check your device and Network connection.</source>
        <translation>ネットワークに接続できません。デバイスとネットワーク接続を確認してください。</translation>
    </message>
    <message>
        <source>Find new version,update or not?</source>
        <translation>新しいバージョンがあります。更新しますか？</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>Importance:</source>
        <translation>重要度：</translation>
    </message>
    <message>
        <source>The current version you are using is the latest one.</source>
        <translation>お使いのバージョンは最新です。</translation>
    </message>
    <message>
        <source>The latest update is already downloaded on your computer: Update Package: %1, Importance: %2.
Please choose to directly install or re-download the update. Clicking &quot;Cancel&quot; button will exit the update wizard.</source>
        <translation>最新の更新はすでにこのコンピューターにダウンロードされています：更新パッケージ：%1、重要度：%2。
そのままインストールするか、もう一度ダウンロードするかを選んでください。「キャンセル」ボタンをクリックすると更新ウィザードを終了します。</translation>
    </message>
    <message>
        <source>Update Wizard</source>
        <translation>更新ウィザード</translation>
    </message>
    <message>
        <source>The downloaded update package is damaged and was removed. Please download it again.</source>
        <translation>ダウンロードした更新パッケージは破損していたため削除しました。もう一度ダウンロードしてください。</translation>
    </message>
    <message>
        <source>The update package could not be started. You can start it yourself: %1</source>
        <translation>更新パッケージを起動できませんでした。次のファイルを手動で実行してください：%1</translation>
    </message>
</context>
<context>
    <name>orviUpdateWindowClass</name>
    <message>
        <source>orviUpdateWindow</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>後で通知する</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>今すぐ更新</translation>
    </message>
    <message>
        <source>Re-download</source>
        <translation>再ダウンロード</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>orvicheckupdate</name>
    <message>
        <source>Check for Updates</source>
        <translation>更新の確認</translation>
    </message>
</context>
<context>
    <name>orvicheckupdateClass</name>
    <message>
        <source>orvicheckupdate</source>
        <translation>更新の確認</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>更新を確認しています...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>packdetail</name>
    <message>
        <source>Download Pack</source>
        <translation>パックをダウンロード</translation>
    </message>
    <message>
        <source>Download Voice Pack</source>
        <translation>音声パックをダウンロード</translation>
    </message>
    <message>
        <source>Pack Downloaded</source>
        <translation>パックはダウンロード済み</translation>
    </message>
    <message>
        <source>Voice Pack Downloaded</source>
        <translation>音声パックはダウンロード済み</translation>
    </message>
</context>
<context>
    <name>registersheet</name>
    <message>
        <source>Email</source>
        <translation>メールアドレス</translation>
    </message>
    <message>
        <source>NickName</source>
        <translation>ニックネーム</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>パスワードの確認</translation>
    </message>
    <message>
        <source>I have inviation code.</source>
        <translation>招待コードを持っています</translation>
    </message>
    <message>
        <source>Input invitation code, getting credits.</source>
        <translation>招待コードを入力するとポイントがもらえます。</translation>
    </message>
    <message>
        <source>Invitation Code</source>
        <translation>招待コード</translation>
    </message>
    <message>
        <source>Agree And Register</source>
        <translation>同意して登録</translation>
    </message>
</context>
<context>
    <name>settingSheet</name>
    <message>
        <source>More software</source>
        <translation>ほかのソフト</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>ご意見・ご要望</translation>
    </message>
    <message>
        <source>My Account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>共有</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>パスワードの変更</translation>
    </message>
    <message>
        <source>Change Avatar</source>
        <translation>アイコンの変更</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>更新の確認</translation>
    </message>
    <message>
        <source>View License</source>
        <translation>使用許諾契約を表示</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Invite friends</source>
        <translation>友達を招待</translation>
    </message>
    <message>
        <source>Cancel authorization</source>
        <translation>認証の解除</translation>
    </message>
    <message>
        <source>Concern us</source>
        <translation>フォローする</translation>
    </message>
    <message>
        <source>Quick Started</source>
        <translation>クイックスタート</translation>
    </message>
    <message>
        <source>Learn Help</source>
        <translation>学習ヘルプ</translation>
    </message>
    <message>
        <source>Product Info</source>
        <translation>製品情報</translation>
    </message>
</context>
<context>
    <name>voktrendpatternsheet</name>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>週</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Half year</source>
        <translation>半年</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>1年</translation>
    </message>
    <message>
        <source>Two year</source>
        <translation>2年</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>数</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新規</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>復習</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>完了</translation>
    </message>
</context>
<context>
    <name>vokusertasksfm</name>
    <message>
        <source>remind</source>
        <translation>リマインダー</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>復習</translation>
    </message>
    <message>
        <source>你还没有开始学习</source>
        <translation>まだ学習を始めていません</translation>
    </message>
</context>
</TS>
